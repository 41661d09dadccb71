#pragma once
// The barcode entities of the drawing: UxDbBarCode (the sixteen linear symbologies) and
// UxDb2DBarCode (DataMatrix, QR Code, PDF417). Neither stores its symbol: each keeps its settings
// and the moves, rotations, scalings and mirrorings applied to it (folded into a few records once
// they grow many, BarcodeTransforms.h), and rebuilds the outlines from the settings with an
// encoder, replaying the transforms in order. Drawing, bounds, hit tests and copies work on the
// outlines of the last rebuild.
//
// New entities take their settings from Default.ini ([BarCode] or [2DBarCode]), and every rebuild
// writes them back, so the next new barcode starts where the last one stood.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/StoredValues.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "extensions/barcode/BarcodeInterfaces.h"
#include "extensions/barcode/BarcodeTransforms.h"
#include "extensions/barcode/MatrixBarcode.h"
#include "extensions/text/EntityValues.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"

namespace marrowby {

// The module sizes (bar width and height) a barcode is drawn with, in millimetres, as the property
// page takes them. False for NaN as well.
inline constexpr double kMinModuleSize = 0.0001;
inline constexpr double kMaxModuleSize = 100.0;
inline bool IsModuleSize(double size) { return size >= kMinModuleSize && size <= kMaxModuleSize; }
// What a stored record or the defaults may hold: a size the encoders refuse (0, say) only draws
// nothing, but one far beyond the largest puts the outlines out of the core geometry's range.
inline bool IsStorableModuleSize(double size) { return std::fabs(size) <= kMaxModuleSize; }

// What an entity keeps besides its outlines and references. Both classes hold the same fields;
// `quietZone` is SpaceBar (1D) or SpaceWidth (2D), and the 2D class leaves the 1D-only flags.
struct BarcodeSettings {
    std::string barText;
    std::int32_t bVariant = 0;
    std::string preFix;
    std::string serialNum;
    std::string sufFix;
    std::int32_t step = 0;
    std::string curNum;
    std::int32_t bShowText = 0;
    std::int32_t bCheckCode = 0;
    std::int32_t bConvert = 0;
    std::int32_t barCodeType = 0;
    double barWidth = 0.0;
    double barHeight = 0.0;
    std::int32_t quietZone = 0;

    std::int32_t output = 1;
    std::int32_t lockScale = 1;
    double rotateAngle = 0.0;
    std::int32_t fillMode = 1;
    std::int32_t bFill = 1;
    std::int32_t isArray = 0;
    std::int32_t row = 1;
    std::int32_t column = 1;
    double rowOffset = 0.0;
    double columnOffset = 0.0;
    std::string activePage = "BARCODE";
    double fillAngle = 0.0;
    double fillGap = 0.1;
    std::int32_t outEdge = 1;

    std::vector<TransformRecord> transforms;

    // PreFix + SerialNum + SufFix with the serial number on, else BarText.
    std::string EncodedText() const;
};

// Everything the two classes share; Own is the class's own interface.
template <class Own>
class BarcodeEntity : public com::Object<MarrowbyModule, Own, IClone, IUxDbEntity, IPersist, IPersistObject,
                                         IUxAttribEdit, IBarcodeEncoding> {
public:
    HRESULT FinalConstruct();
    ~BarcodeEntity() override;

    HRESULT IsContinue(LONG* bRet) override;
    // Why the last rebuild made no symbol: the text and the settings in force, and which to change.
    HRESULT GetEncodeRefusal(BSTR* pWhy) override;
    HRESULT GetClassID(CLSID* pClassID) override;

    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    HRESULT Write(IStream* pStream) override;
    // A damaged or cut record fails with STG_E_DOCFILECORRUPT (or the stream's own failure) and
    // leaves the entity as it was.
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    HRESULT get_type(UXDBTYPE* pVal) override;
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT get_AlignPosition(short* pVal) override;
    HRESULT put_AlignPosition(short newVal) override;
    HRESULT get_LockScale(VARIANT_BOOL* pVal) override;
    HRESULT put_LockScale(VARIANT_BOOL newVal) override;
    HRESULT get_Output(VARIANT_BOOL* pVal) override;
    HRESULT put_Output(VARIANT_BOOL newVal) override;
    HRESULT get_RotateAngle(double* pVal) override;
    HRESULT put_RotateAngle(double newVal) override;
    HRESULT get_IsArray(VARIANT_BOOL* pVal) override;
    HRESULT put_IsArray(VARIANT_BOOL newVal) override;
    HRESULT get_Row(LONG* pVal) override;
    HRESULT put_Row(LONG newVal) override;
    HRESULT get_Column(LONG* pVal) override;
    HRESULT put_Column(LONG newVal) override;
    HRESULT get_RowOffset(double* pVal) override;
    HRESULT put_RowOffset(double newVal) override;
    HRESULT get_ColumnOffset(double* pVal) override;
    HRESULT put_ColumnOffset(double newVal) override;
    HRESULT get_bFill(VARIANT_BOOL* pVal) override;
    HRESULT put_bFill(VARIANT_BOOL newVal) override;
    HRESULT get_FillMode(LONG* pVal) override;
    HRESULT put_FillMode(LONG newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    // The angle is in degrees.
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT Convert2BaseEntity(ISet** pSet) override;
    // -1 restarts the series at CurNum; another index advances it by Step when the serial number is
    // on. The out-value is 1 when the serial number changed. A new text the encoder refuses, or a
    // sum outside the 32-bit range, keeps the old serial number and fails with the reason.
    HRESULT Next(VARIANT nIndex, VARIANT_BOOL* pRes) override;
    HRESULT ShowProperty(IZvApplication* pRefApp) override;
    HRESULT HideProperty() override;
    HRESULT Exit() override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override;
    HRESULT get_FillAngle(double* pVal) override;
    HRESULT put_FillAngle(double newVal) override;
    HRESULT get_FillGap(double* pVal) override;
    HRESULT put_FillGap(double newVal) override;
    HRESULT get_OutEdge(VARIANT_BOOL* pVal) override;
    HRESULT put_OutEdge(VARIANT_BOOL newVal) override;
    HRESULT get_OffsetCWRow(double* pVal) override;
    HRESULT put_OffsetCWRow(double newVal) override;
    HRESULT get_OffsetCWCol(double* pVal) override;
    HRESULT put_OffsetCWCol(double newVal) override;
    // Not offered by the barcode entities.
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;

    // The attribute bar's pages COMMON, BARCODE and VARIANTPAGE (BarcodePages.cpp). An edit that
    // the encoder refuses puts every setting back and fails with the reason.
    HRESULT SetRefApplication(IDispatch* pRefApp) override;
    HRESULT SetFoucs(IUxAttribEditManager* pRefAttribEditBar) override;
    HRESULT LostFocus() override;
    HRESULT UpdateData(VARIANT_BOOL bSaveAndValidate) override;
    HRESULT OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) override;
    HRESULT SetActivePage(BSTR strPageCode) override;

    // Rebuilds the outlines from the settings and replays the transforms; writes the settings to
    // Default.ini first. An encoder that refuses the settings leaves no outlines (S_OK): the
    // entity draws nothing and stays editable. Raises com::ComError when a core object fails.
    void Regenerate();

    // For the property pages and tests; a change takes effect at the next Regenerate.
    BarcodeSettings& Settings() { return settings_; }
    const BarcodeSettings& Settings() const { return settings_; }
    // The outlines of the last rebuild; null before the first and after a refused one.
    ISet* Outlines() const { return outlines_.Get(); }
    IZvApplication* Application() const { return refApp_; }
    void SetRefApplication(IZvApplication* app) { refApp_ = app; }
    void SetAttribEditBar(IUxAttribEditManager* bar) { refAttribEditBar_ = bar; }

protected:
    explicit BarcodeEntity(std::int32_t outEdge) { settings_.outEdge = outEdge; }

    virtual const CLSID& ClassId() const = 0;
    virtual void LoadDefaults(BarcodeSettings& settings) const = 0;
    virtual void SaveDefaults(const BarcodeSettings& settings) const = 0;
    // The symbol at the origin for the settings, or null with the reason in `failure`.
    virtual com::ComPtr<ISet> Encode(const BarcodeSettings& settings, std::string& failure) = 0;
    // The sentence that says the text of `settings` cannot be encoded, with the encoder's
    // `failure`, the settings in force and where the operator changes them.
    virtual std::string Refusal(const BarcodeSettings& settings, const std::string& failure) = 0;
    virtual void WriteSymbology(ux::RecordWriter& writer, const BarcodeSettings& settings) const = 0;
    virtual void ReadSymbology(ux::RecordReader& reader, BarcodeSettings& settings) const = 0;
    virtual com::ComPtr<BarcodeEntity> NewSibling() const = 0;

private:
    // Defaults, encoding and replay for `settings`, without touching the entity.
    com::ComPtr<ISet> Build(const BarcodeSettings& settings, std::string& failure);
    // Takes the settings and the outlines of a rebuild; without outlines, `failure` says why.
    void Commit(BarcodeSettings settings, com::ComPtr<ISet> outlines, std::string failure = {});
    void RefreshChangedArea();
    void DrawArrayCopies(IDisplay* display, double xOffset, double yOffset);
    void CopyFrom(const BarcodeEntity& source, bool keepOwnPoint);
    void Record(TransformRecord record);
    void ResetEntity();

    void FillCommonPage();
    void FillBarcodePage();
    void FillVariantPage();
    // False for an entity without outlines, which has no point to align on.
    bool GetAlignPoint(double& x, double& y) const;
    // The point of the bound that the align setting names.
    void AlignPointOf(const BarRect& bound, double& x, double& y) const;
    void RecordBounds();
    void MarkChanged();
    void ScaleTo(const std::string& code, const std::string& text);
    HRESULT ApplyCommon(const std::string& code, const std::string& text);
    HRESULT ApplyBarcode(const std::string& code, const std::string& text);
    HRESULT ApplyVariant(const std::string& code, const std::string& text);
    // Regenerates with `trial`; a refusal keeps the old settings and outlines and fails.
    HRESULT Rebuild(BarcodeSettings trial);
    void SetRow(const char* page, const char* code, const std::string& value) const;

    BarcodeSettings settings_;
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IUxGePoint2d> geoPoint_;
    short alignPosition_ = 3;
    IUxAttribEditManager* refAttribEditBar_ = nullptr;
    com::ComPtr<ISet> outlines_;
    std::string failure_;  // why the last rebuild made no outlines, empty when it made them
    com::ComPtr<IUxGeBound2d> boundCache_;
    com::ComPtr<IUxGeBound2d> arrayBoundCache_;
    IZvApplication* refApp_ = nullptr;
};

// A linear barcode; its symbology is the registry's entry BarCodeType (0 to 15).
class UxDbBarCode final : public BarcodeEntity<IUxDbBarCode> {
public:
    UxDbBarCode() : BarcodeEntity(1) {}

protected:
    const CLSID& ClassId() const override;
    void LoadDefaults(BarcodeSettings& settings) const override;
    void SaveDefaults(const BarcodeSettings& settings) const override;
    com::ComPtr<ISet> Encode(const BarcodeSettings& settings, std::string& failure) override;
    std::string Refusal(const BarcodeSettings& settings, const std::string& failure) override;
    void WriteSymbology(ux::RecordWriter& writer, const BarcodeSettings& settings) const override;
    void ReadSymbology(ux::RecordReader& reader, BarcodeSettings& settings) const override;
    com::ComPtr<BarcodeEntity> NewSibling() const override;
};

// A 2D barcode; BarCodeType chooses 0 DataMatrix, 1 QR Code or 2 PDF417 among its own three
// encoders, which keep their options for the entity's whole life.
class UxDb2DBarCode final : public BarcodeEntity<IUxDb2DBarCode> {
public:
    UxDb2DBarCode();
    ~UxDb2DBarCode() override;

    CMatrixBarcode& Encoder(std::int32_t index) { return *symbologies_.at(static_cast<std::size_t>(index)); }

protected:
    const CLSID& ClassId() const override;
    void LoadDefaults(BarcodeSettings& settings) const override;
    void SaveDefaults(const BarcodeSettings& settings) const override;
    com::ComPtr<ISet> Encode(const BarcodeSettings& settings, std::string& failure) override;
    std::string Refusal(const BarcodeSettings& settings, const std::string& failure) override;
    void WriteSymbology(ux::RecordWriter& writer, const BarcodeSettings& settings) const override;
    void ReadSymbology(ux::RecordReader& reader, BarcodeSettings& settings) const override;
    com::ComPtr<BarcodeEntity> NewSibling() const override;

private:
    std::array<std::unique_ptr<CMatrixBarcode>, 3> symbologies_;
};

// The creators of the library's class table.
HRESULT CreateUxDbBarCode(REFIID riid, void** ppv);
HRESULT CreateUxDb2DBarCode(REFIID riid, void** ppv);

}  // namespace marrowby
