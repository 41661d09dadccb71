// What differs between the linear and the 2D barcode entity: their Default.ini sections, their
// encoders and the symbology items of their records.
#include <algorithm>
#include <string>

#include "extensions/barcode/BarcodeEntity.h"
#include "extensions/barcode/BarcodeRegistry.h"
#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "extensions/text/DefaultProfile.h"
#include "extensions/text/MarrowbyClasses.h"
#include "shell/settings/NumberText.h"

namespace marrowby {

namespace {

constexpr const char* kLinearSection = "BarCode";
constexpr const char* kMatrixSection = "2DBarCode";

// The keys of one section read in the order given, each written back with its default when it
// is missing or empty.
class SectionReader {
public:
    // The constructor and destructor pair ProfileInit with ProfileFree, and copying is deleted so
    // that one reader frees only its own profile. The section name is kept as a pointer and must
    // outlive the reader, as the constants above do.
    explicit SectionReader(const char* section) : section_(section) { profile_.ProfileInit(); }
    ~SectionReader() { profile_.ProfileFree(); }
    SectionReader(const SectionReader&) = delete;
    SectionReader& operator=(const SectionReader&) = delete;

    std::string Text(const char* key, const char* defaultValue) const {
        // Values come back whole: a cut at the old reader's buffer of 120 bytes would shorten a
        // long default text each time it is saved again.
        return profile_.ProfileGet(section_, key, defaultValue);
    }
    // Numbers are read as text and then parsed, so the default is given as text too and goes into
    // the file in exactly that form.
    std::int32_t Int(const char* key, const char* defaultValue) const {
        return shell::ParseInt(Text(key, defaultValue));
    }
    double Double(const char* key, const char* defaultValue) const {
        return shell::ParseDouble(Text(key, defaultValue));
    }
    // A module size that no barcode could be drawn with reads as the default.
    double ModuleSize(const char* key, const char* defaultValue) const {
        // Only the returned value is replaced; a stored size that is refused is not overwritten
        // here. The default itself is not tested, so it has to be a storable size.
        const double size = Double(key, defaultValue);
        return IsStorableModuleSize(size) ? size : shell::ParseDouble(defaultValue);
    }

private:
    DefaultProfile profile_;
    const char* section_;
};

class SectionWriter {
public:
    // The same pairing and lifetime rules as in SectionReader.
    explicit SectionWriter(const char* section) : section_(section) { profile_.ProfileInit(); }
    ~SectionWriter() { profile_.ProfileFree(); }
    SectionWriter(const SectionWriter&) = delete;
    SectionWriter& operator=(const SectionWriter&) = delete;

    // Each writing method returns the writer, so calls can be chained, and the keys are written in
    // the order of the chain.
    const SectionWriter& Int(const char* key, std::int32_t value) const {
        profile_.ProfileWriteInt(section_, key, value);
        return *this;
    }
    const SectionWriter& Double(const char* key, double value) const {
        profile_.ProfileWriteDouble(section_, key, value);
        return *this;
    }
    const SectionWriter& Text(const char* key, const std::string& value) const {
        profile_.ProfileWriteString(section_, key, value);
        return *this;
    }

private:
    DefaultProfile profile_;
    const char* section_;
};

// The serial-number keys, shared by both sections.
void ReadSeries(const SectionReader& in, BarcodeSettings& s) {
    // A key that is missing gets written as it is read, so these calls can also change the file.
    // The names must match those in WriteSeries, or saved values would not be found again.
    s.bVariant = in.Int("bVariant", "0");
    s.preFix = in.Text("PreFix", "");
    s.curNum = in.Text("CurNum", "");
    s.sufFix = in.Text("SufFix", "");
    s.step = in.Int("Step", "0");
}

void WriteSeries(const SectionWriter& out, const BarcodeSettings& s) {
    out.Int("bVariant", s.bVariant).Text("PreFix", s.preFix).Text("CurNum", s.curNum).Text("SufFix", s.sufFix);
    out.Int("Step", s.step);
}

std::string MatrixFailureText(MatrixFailure failure) {
    // None, and a value outside the enumeration, fall through to the general sentence at the end.
    switch (failure) {
    case MatrixFailure::TooLong:
        return "the text does not fit the symbol";
    case MatrixFailure::NotEncodable:
        return "the text holds a character the symbol cannot take";
    case MatrixFailure::ImpossibleOptions:
        return "the options or the module size make no symbol";
    case MatrixFailure::None:
        break;
    }
    return "the encoder made no symbol";
}

// A stored 2D symbology outside the three encoders counts as DataMatrix.
std::int32_t MatrixIndex(std::int32_t type) { return type >= 0 && type <= 2 ? type : 0; }

}  // namespace

// ---- Linear ----------------------------------------------------------------------------------

const CLSID& UxDbBarCode::ClassId() const { return CLSID_UxDbBarCode; }

// With an empty section the new barcode has text 12345, height 1.4, width 0.33 and a quiet zone of
// 10. The quiet zone is stored under SpaceBar here, but under SpaceWidth in the 2D section.
void UxDbBarCode::LoadDefaults(BarcodeSettings& s) const {
    const SectionReader in(kLinearSection);
    s.barCodeType = in.Int("BarCodeType", "0");
    s.bCheckCode = in.Int("bCheckCode", "0");
    s.bConvert = in.Int("bConvert", "0");
    s.bShowText = in.Int("bShowText", "0");
    s.barHeight = in.ModuleSize("BarHeight", "1.4");
    s.barWidth = in.ModuleSize("BarWidth", "0.33");
    s.barText = in.Text("BarText", "12345");
    s.quietZone = in.Int("SpaceBar", "10");
    ReadSeries(in, s);
}

// Uses the same key names as LoadDefaults. The order differs, which does no harm because values
// are found by key.
void UxDbBarCode::SaveDefaults(const BarcodeSettings& s) const {
    const SectionWriter out(kLinearSection);
    out.Int("BarCodeType", s.barCodeType).Int("bCheckCode", s.bCheckCode).Int("bConvert", s.bConvert);
    out.Int("bShowText", s.bShowText).Double("BarHeight", s.barHeight).Double("BarWidth", s.barWidth);
    out.Text("BarText", s.barText).Int("SpaceBar", s.quietZone);
    WriteSeries(out, s);
}

com::ComPtr<ISet> UxDbBarCode::Encode(const BarcodeSettings& s, std::string& failure) {
    // A new registry for each call keeps nothing from earlier rebuilds, so type, sizes, options
    // and quiet zone are set here before the text is filtered and encoded.
    BarcodeRegistry registry;
    registry.Select(s.barCodeType);
    registry.SetSizes(s.barHeight, s.barWidth);
    registry.SetOptions(s.bShowText, s.bCheckCode, s.bConvert);
    // Passed as the stored number, whereas the 2D entity multiplies it by the bar width first.
    registry.SetQuietZone(s.quietZone);
    // The filtered text serves this rebuild only; BarText keeps what was entered.
    const std::string text = registry.FilterText(s.barCodeType, s.EncodedText());
    com::ComPtr<ISet> outlines;
    if (!registry.Encode(text, outlines.Put())) {
        // The reason is written only on failure, together with a null result; on success the
        // caller's string stays untouched.
        failure = "the symbology makes no symbol of the text";
        return nullptr;
    }
    return outlines;
}

std::string UxDbBarCode::Refusal(const BarcodeSettings& s, const std::string& failure) {
    BarcodeRegistry registry;
    std::string name;
    // The registry is used only to look up the name. The sentence quotes the text before
    // filtering, so the operator sees what was entered and not what the encoder was given.
    registry.GetName(s.barCodeType, name);
    return "the " + name + " \"" + s.EncodedText() + "\" cannot be encoded: " + failure +
           ". Choose another Type or another text on its barcode page.";
}

void UxDbBarCode::WriteSymbology(ux::RecordWriter& writer, const BarcodeSettings& s) const {
    // The items carry no names, so ReadSymbology must read them in this same order and with the
    // same types. Changing the order here would make records already written read wrongly.
    writer.I4(s.bShowText).I4(s.bCheckCode).I4(s.bConvert).I4(s.barCodeType);
    writer.R8(s.barWidth).R8(s.barHeight).I4(s.quietZone);
}

void UxDbBarCode::ReadSymbology(ux::RecordReader& reader, BarcodeSettings& s) const {
    // Mirrors WriteSymbology item by item; note that the width comes before the height.
    reader.I4(s.bShowText).I4(s.bCheckCode).I4(s.bConvert).I4(s.barCodeType);
    reader.R8(s.barWidth).R8(s.barHeight).I4(s.quietZone);
}

com::ComPtr<BarcodeEntity<IUxDbBarCode>> UxDbBarCode::NewSibling() const { return com::MakeObject<UxDbBarCode>(); }

// ---- 2D --------------------------------------------------------------------------------------

UxDb2DBarCode::UxDb2DBarCode() : BarcodeEntity(0) {
    // The positions are the barCodeType values kept in records: 0 DataMatrix, 1 QR code, 2 PDF417.
    // Reordering them would turn stored barcodes into another kind, and a further encoder also
    // needs the range in MatrixIndex widened.
    symbologies_[0] = std::make_unique<CBarcodeDataMatrix>();
    symbologies_[1] = std::make_unique<CBarcodeQrCode>();
    symbologies_[2] = std::make_unique<CBarcodePdf417>();
}

UxDb2DBarCode::~UxDb2DBarCode() = default;

const CLSID& UxDb2DBarCode::ClassId() const { return CLSID_UxDb2DBarCode; }

void UxDb2DBarCode::LoadDefaults(BarcodeSettings& s) const {
    const SectionReader in(kMatrixSection);
    s.bConvert = in.Int("bConvert", "0");
    s.barHeight = in.ModuleSize("BarHeight", "1.4");
    s.barWidth = in.ModuleSize("BarWidth", "0.33");
    s.barText = in.Text("BarText", "12345");
    // Called only for its side effect: a missing or empty key is written back as 0. The value read
    // is dropped.
    in.Int("BarCodeType", "0");
    // A new 2D barcode is DataMatrix whatever the file says.
    s.barCodeType = 0;
    s.quietZone = in.Int("SpaceWidth", "1");
    ReadSeries(in, s);
}

void UxDb2DBarCode::SaveDefaults(const BarcodeSettings& s) const {
    // BarCodeType is saved with its real value, although LoadDefaults starts a new barcode at 0.
    const SectionWriter out(kMatrixSection);
    out.Int("bConvert", s.bConvert).Double("BarHeight", s.barHeight).Double("BarWidth", s.barWidth);
    out.Text("BarText", s.barText).Int("BarCodeType", s.barCodeType).Int("SpaceWidth", s.quietZone);
    WriteSeries(out, s);
}

com::ComPtr<ISet> UxDb2DBarCode::Encode(const BarcodeSettings& s, std::string& failure) {
    // A type outside 0 to 2 is encoded as DataMatrix, so 7 picks encoder 0. The encoders live as
    // long as the entity, so size, quiet zone and inversion are set again before each encoding.
    CMatrixBarcode& encoder = Encoder(MatrixIndex(s.barCodeType));
    encoder.SetModuleSize(s.barHeight, s.barWidth);
    // The quiet zone is stored in modules and handed over as a length: the defaults, 1 module of
    // width 0.33, give 0.33. bConvert serves as the invert flag here.
    encoder.SetQuietZoneAndInvert(s.quietZone * s.barWidth, s.bConvert);
    com::ComPtr<ISet> outlines;
    if (!encoder.Encode(s.EncodedText(), outlines.Put())) {
        // Asked of the same encoder straight after its failed call, while the reason still belongs
        // to this text.
        failure = MatrixFailureText(encoder.LastFailure());
        return nullptr;
    }
    return outlines;
}

// The encoder's options are not the project's: every 2D barcode of the kind takes them from
// Default.ini when it is made or read, so a project written under other options can meet a text
// its encoder cannot take. The sentence names them and where they are changed.
std::string UxDb2DBarCode::Refusal(const BarcodeSettings& s, const std::string& failure) {
    // Picks the encoder by the same mapping as Encode, so the name, options and page title in the
    // sentence belong to the encoder that refused the text.
    CMatrixBarcode& encoder = Encoder(MatrixIndex(s.barCodeType));
    const std::string name = encoder.GetName();
    return "the " + name + " \"" + s.EncodedText() + "\" cannot be encoded: " + failure + ", under " +
           encoder.OptionsInForce() + ". Choose options that take the text on its " + encoder.PageTitle() +
           " page (they are kept in Default.ini for every " + name + ", not in the project), or change its text.";
}

void UxDb2DBarCode::WriteSymbology(ux::RecordWriter& writer, const BarcodeSettings& s) const {
    // This order differs from the linear record: the type follows the sizes and there are no
    // bShowText or bCheckCode items. ReadSymbology below must keep to it.
    writer.I4(s.bConvert).R8(s.barWidth).R8(s.barHeight).I4(s.barCodeType).I4(s.quietZone);
}

void UxDb2DBarCode::ReadSymbology(ux::RecordReader& reader, BarcodeSettings& s) const {
    reader.I4(s.bConvert).R8(s.barWidth).R8(s.barHeight).I4(s.barCodeType).I4(s.quietZone);
    // Corrected in the settings themselves, so a record read with type 7 becomes 0 and is written
    // as 0 the next time.
    s.barCodeType = MatrixIndex(s.barCodeType);
}

com::ComPtr<BarcodeEntity<IUxDb2DBarCode>> UxDb2DBarCode::NewSibling() const {
    return com::MakeObject<UxDb2DBarCode>();
}

HRESULT CreateUxDbBarCode(REFIID riid, void** ppv) { return com::CreateObject<UxDbBarCode>(riid, ppv); }
HRESULT CreateUxDb2DBarCode(REFIID riid, void** ppv) { return com::CreateObject<UxDb2DBarCode>(riid, ppv); }

}  // namespace marrowby
