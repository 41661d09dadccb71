// libFuzzer entry: the input is a whole DXF file, read under the import command's rules and then
// under the main program's. Run it on the ezdxf fixtures that the dxf_ezdxf_fixtures test leaves
// in the build tree, besides the seeds here.
#include "tests/commands/formats/MarkTextStub.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    return {
        fuzz_support::BytesOf("  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  9\n$EXTMIN\n 10\n0\n 20\n0\n"
                              "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nLAYER\n  2\nA\n 62\n3\n  0\nENDSEC\n"
                              "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nA\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n"
                              "  0\nARC\n 10\n1\n 20\n1\n 40\n2\n 50\n0\n 51\n90\n230\n-1\n"
                              "  0\nLWPOLYLINE\n 90\n3\n 70\n1\n 10\n0\n 20\n0\n 42\n0.5\n 10\n9\n 20\n0\n"
                              " 10\n9\n 20\n9\n  0\nENDSEC\n  0\nEOF\n"),
        fuzz_support::BytesOf("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n70\r\n1\r\n0\r\nVERTEX\r\n10\r\n1\r\n"
                              "20\r\n1\r\n42\r\n-1\r\n0\r\nVERTEX\r\n10\r\n4\r\n20\r\n1\r\n0\r\nSEQEND\r\n"
                              "0\r\nELLIPSE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n3\r\n21\r\n0\r\n40\r\n0.5\r\n"
                              "0\r\nENDSEC\r\n0\r\nEOF\r\n"),
        fuzz_support::BytesOf("0\rSECTION\r2\rENTITIES\r0\rSPLINE\r71\r3\r74\r4\r11\r0\r21\r0\r11\r1\r21\r2\r"
                              "11\r3\r21\r1\r11\r5\r21\r4\r0\rSPLINE\r71\r1\r72\r4\r73\r2\r40\r0\r40\r0\r40\r1\r"
                              "40\r1\r10\r0\r20\r0\r10\r1\r20\r1\r41\r1\r41\r2\r0\rENDSEC\r0\rEOF\r"),
        // Blocks: a base point, a nest whose blocks follow their user, a mirrored insert seen
        // from below, and a block that inserts itself.
        fuzz_support::BytesOf("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nA\n10\n1\n20\n1\n0\nLINE\n10\n0\n20\n0\n"
                              "11\n1\n21\n0\n0\nINSERT\n2\nB\n10\n1\n20\n0\n50\n30\n0\nENDBLK\n0\nBLOCK\n2\nB\n"
                              "0\nARC\n10\n0\n20\n0\n40\n1\n50\n10\n51\n100\n0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n"
                              "42\n0.5\n10\n2\n20\n0\n0\nENDBLK\n0\nBLOCK\n2\nS\n0\nINSERT\n2\nS\n0\nENDBLK\n"
                              "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n10\n10\n20\n10\n41\n-2\n42\n2\n"
                              "50\n30\n230\n-1\n0\nINSERT\n2\nB\n41\n1\n42\n2\n0\nENDSEC\n0\nEOF\n"),
        // Text: a style table, escapes, alignment and a text inside a block.
        fuzz_support::BytesOf("0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n0\nSECTION\n2\n"
                              "TABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nStandard\n3\n../x/romans.shx\n40\n0\n41\n1\n"
                              "50\n15\n4\n\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nT\n0\nTEXT\n"
                              "10\n1\n20\n0\n40\n2\n1\nX\n0\nMTEXT\n1\nM\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\n"
                              "ENTITIES\n0\nTEXT\n10\n1\n20\n1\n11\n5\n21\n5\n40\n5\n1\n\\U+4e2d\xe9\n7\nstandard\n"
                              "72\n4\n73\n2\n0\nINSERT\n2\nT\n0\nENDSEC\n0\nEOF\n"),
        // The main program's readers: MTEXT in chunks, image definitions, a closed polyline.
        fuzz_support::BytesOf("0\nSECTION\n2\nENTITIES\n0\nMTEXT\n10\n1\n20\n2\n40\n2\n71\n5\n44\n1.5\n11\n0\n"
                              "21\n1\n3\nabc\n3\ndef\n1\nghi\n7\n \n0\nLWPOLYLINE\n90\n3\n70\n129\n10\n0\n20\n0\n"
                              "10\n0.00005\n20\n0\n42\n1\n10\n5\n20\n5\n42\n1\n0\nIMAGE\n10\n0\n20\n0\n11\n1\n"
                              "21\n0\n22\n1\n13\n4\n23\n2\n340\nA1\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
                              "0\nIMAGEDEF\n5\nA1\n1\nmissing.bmp\n0\nIMAGEDEF\n1\nnohandle.bmp\n0\nENDSEC\n"
                              "0\nEOF\n")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // TEXT needs a mark-text object.
    formats_test::MarkTextStub::Register(false);
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats_fuzz::ReadThroughTheFactory(data, size, ".dxf");
    formats_fuzz::ReadThroughTheFactory(data, size, ".dxf", kestrix::ReaderRules::Program);
    return 0;
}
