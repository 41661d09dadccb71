// The 2D encoders beside two outside encoders: QR Code version 40-H with 1,200 bytes in byte mode
// (libqrencode and zint), DataMatrix 144x144 with 3,000 digits in ASCII (zint) and PDF417 of 30
// rows × 30 columns at level 5 with 1,600 capitals in text compaction (zint). "Matrix" is the
// module matrix alone, what the peers compute; "Encode" adds the cells, their merging and the core
// polylines made through libUx.so. A smoke run (ORVANE_BENCH_SMOKE) only checks that every case
// still runs, on texts a tenth as long.
#include <benchmark/benchmark.h>
#include <qrencode.h>
#include <zint.h>

#include <cstdlib>
#include <string>

#include "bench/BenchDataFolder.h"
#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "extensions/text/DefaultProfile.h"
#include "platform/com/ComPtr.h"

namespace {

// The variable counts as set whatever its value, even empty; the lengths then drop from 1,200,
// 3,000 and 1,600 characters to 120, 300 and 160.
std::size_t Scaled(std::size_t n) { return std::getenv("ORVANE_BENCH_SMOKE") ? n / 10 : n; }

// Appends whole samples until at least n characters are there, then cuts the tail: the
// 44-character PDF417 sample goes in 37 times, making 1,628, and is cut to 1,600. The sample must
// not be empty, or the loop would not end for n above 0.
std::string Repeated(const std::string& sample, std::size_t n) {
    std::string text;
    while (text.size() < n) text += sample;
    text.resize(n);
    return text;
}

std::string QrText() { return Repeated("Laser job 2024-06-11, lot #A17/3: 250 mm x 40 mm. ", Scaled(1200)); }
// ASCII encodation packs two digits into a codeword, so the 3,000 digits take 1,500 of the 1,558
// data codewords a 144x144 symbol has.
std::string DataMatrixText() { return Repeated("0123456789", Scaled(3000)); }
std::string Pdf417Text() { return Repeated("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG ", Scaled(1600)); }

// Stores the settings through the profile; the encoder functions below call this before they
// construct their encoder, so the values are in place by then.
void Options(const char* section, std::initializer_list<std::pair<const char*, int>> values) {
    marrowby::DefaultProfile profile;
    profile.ProfileInit();
    for (const auto& [key, value] : values) profile.ProfileWriteInt(section, key, value);
    profile.ProfileFree();
}

// The level numbers differ between the encoders: H is 3 here and QR_ECLEVEL_H for libqrencode, but
// 4 for zint. Change them together, or the cases no longer compare like with like.
marrowby::CBarcodeQrCode QrEncoder() {
    Options("QRCode", {{"EncodeType", 2}, {"CurVersion", 40}, {"ECLeve", 3}});
    return {};
}
marrowby::CBarcodeDataMatrix DataMatrixEncoder() {
    Options("DataMatrix", {{"EncodeType", 0}, {"MatrixMode", 25}});
    return {};
}
// Text compaction packs two capitals or spaces into a codeword, so 1,600 characters take 800; with
// the length codeword and the 64 correction codewords of level 5 that makes 865 of the 30 x 30 =
// 900.
marrowby::CBarcodePdf417 Pdf417Encoder() {
    Options("PDF417Code", {{"EncodeType", 0}, {"ECLeve", 5}, {"Row", 30}, {"Col", 30}});
    return {};
}

template <class Encoder>
void OursMatrix(benchmark::State& state, Encoder& encoder, const std::string& text) {
    for (auto _ : state)
        if (!encoder.EncodeMatrix(text)) state.SkipWithError("the text did not fit");
}

// The sizes are set once before the loop, so only Encode and the release of its result are timed.
template <class Encoder>
void OursEncode(benchmark::State& state, Encoder& encoder, const std::string& text) {
    encoder.SetModuleSize(0.5, 0.25);
    encoder.SetQuietZoneAndInvert(0.25, 0);
    for (auto _ : state) {
        ISet* out = nullptr;
        if (!encoder.Encode(text, &out)) state.SkipWithError("the text did not fit");
        // The temporary takes over the reference Encode handed out and drops it at the end of the
        // statement, so results do not pile up over the iterations.
        com::ComPtr<ISet>::Adopt(out);
    }
}

// What the three options mean depends on the symbology: level and version for QR Code, size for
// DataMatrix, level, columns and rows for PDF417. Each iteration makes and deletes its own symbol,
// so both are timed.
void Zint(benchmark::State& state, int symbology, int option1, int option2, int option3, const std::string& text) {
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = symbology;
        symbol->option_1 = option1;
        symbol->option_2 = option2;
        symbol->option_3 = option3;
        symbol->input_mode = DATA_MODE;
        const int error =
            ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        // Codes below ZINT_ERROR are warnings and still leave a symbol. The message lives inside
        // the symbol, so it is read before the delete.
        if (error >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
        ZBarcode_Delete(symbol);
    }
}

void BM_QrV40H_OurMatrix(benchmark::State& state) {
    auto qr = QrEncoder();
    OursMatrix(state, qr, QrText());
}
void BM_QrV40H_OurEncode(benchmark::State& state) {
    auto qr = QrEncoder();
    OursEncode(state, qr, QrText());
}
void BM_QrV40H_Qrencode(benchmark::State& state) {
    const std::string text = QrText();
    for (auto _ : state) {
        // The text is passed without a length and ends at its first NUL, so QrText must hold none.
        // The version is a minimum, which keeps even the short smoke text at version 40.
        QRcode* code = QRcode_encodeString8bit(text.c_str(), 40, QR_ECLEVEL_H);
        if (!code) state.SkipWithError("libqrencode refused the text");
        QRcode_free(code);
    }
}
void BM_QrV40H_Zint(benchmark::State& state) { Zint(state, BARCODE_QRCODE, 4, 40, 0, QrText()); }

void BM_DataMatrix144_OurMatrix(benchmark::State& state) {
    auto dm = DataMatrixEncoder();
    OursMatrix(state, dm, DataMatrixText());
}
void BM_DataMatrix144_OurEncode(benchmark::State& state) {
    auto dm = DataMatrixEncoder();
    OursEncode(state, dm, DataMatrixText());
}
void BM_DataMatrix144_Zint(benchmark::State& state) { Zint(state, BARCODE_DATAMATRIX, 0, 24, 0, DataMatrixText()); }

void BM_Pdf417_30x30_OurMatrix(benchmark::State& state) {
    auto pdf = Pdf417Encoder();
    OursMatrix(state, pdf, Pdf417Text());
}
void BM_Pdf417_30x30_OurEncode(benchmark::State& state) {
    auto pdf = Pdf417Encoder();
    OursEncode(state, pdf, Pdf417Text());
}
void BM_Pdf417_30x30_Zint(benchmark::State& state) { Zint(state, BARCODE_PDF417, 5, 30, 30, Pdf417Text()); }

BENCHMARK(BM_QrV40H_OurMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrV40H_Qrencode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrV40H_Zint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrV40H_OurEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataMatrix144_OurMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataMatrix144_Zint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataMatrix144_OurEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf417_30x30_OurMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf417_30x30_Zint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf417_30x30_OurEncode)->Unit(benchmark::kMillisecond);

}  // namespace

// The encoder functions write settings, hence the run in a data folder.
int main(int argc, char** argv) { return bench_support::RunInDataFolder(argc, argv, "orvane_bench_barcode_encode"); }
