/*
 * Holds one object per linear symbology for the registry's whole life and passes calls on to them.
 * Select stores a plain pointer to one of them, and sizes, options, quiet zone and Encode go to
 * that one, so a caller selects first, then sets, then encodes. GetName and FilterText take an
 * index instead and leave the selection alone.
 */
#include "extensions/barcode/BarcodeRegistry.h"

#include "extensions/barcode/CodabarBarcode.h"
#include "extensions/barcode/Code128Barcodes.h"
#include "extensions/barcode/Code39Barcodes.h"
#include "extensions/barcode/Code93Barcodes.h"
#include "extensions/barcode/EanUpcBarcodes.h"
#include "extensions/barcode/PostNetBarcode.h"
#include "extensions/barcode/TwoOfFiveBarcodes.h"

namespace marrowby {

// The position in this list is the index that At takes, so reordering it changes what a stored
// index means. It is not the typeId a class hands to its base: CBarcodeCodabar stands at 15 and
// passes 14.
BarcodeRegistry::BarcodeRegistry()
    : symbologies_{std::make_unique<CBarcodeEan13>(),         std::make_unique<CBarcodeEan8>(),
                   std::make_unique<CBarcodeUpcA>(),          std::make_unique<CBarcodeUpcE>(),
                   std::make_unique<CBarcode25Matrix>(),      std::make_unique<CBarcode25Industrial>(),
                   std::make_unique<CBarcode25Interleaved>(), std::make_unique<CBarcode39>(),
                   std::make_unique<CBarcode39Ext>(),         std::make_unique<CBarcode93>(),
                   std::make_unique<CBarcode93Ext>(),         std::make_unique<CBarcode128A>(),
                   std::make_unique<CBarcode128B>(),          std::make_unique<CBarcode128C>(),
                   std::make_unique<CBarcodePostNet>(),       std::make_unique<CBarcodeCodabar>()} {}

BarcodeRegistry::~BarcodeRegistry() = default;

CLinearBarcode* BarcodeRegistry::At(std::int32_t index) const {
    // The range test has to come before the cast, which would turn -1 into a huge subscript.
    if (index < 0 || index >= kCount) return nullptr;
    return symbologies_[static_cast<std::size_t>(index)].get();
}

void BarcodeRegistry::Select(std::int32_t index) {
    if (CLinearBarcode* symbology = At(index)) current = symbology;
}

// The values reach only the symbology that is current at this call; a later Select does not carry
// them over to the next one.
void BarcodeRegistry::SetSizes(double barHeight, double moduleWidth) {
    if (current) current->SetSizes(barHeight, moduleWidth);
}

void BarcodeRegistry::SetOptions(std::int32_t showText, std::int32_t checkDigit, std::int32_t invert) {
    if (current) current->SetOptions(showText, checkDigit, invert);
}

void BarcodeRegistry::SetQuietZone(std::int32_t modules) {
    if (current) current->SetQuietZone(modules);
}

int BarcodeRegistry::Encode(std::string text, ISet** out) {
    if (!current) return 0;
    return current->Encode(std::move(text), out);
}

int BarcodeRegistry::GetCount(std::int32_t& count) const {
    count = kCount;
    return 1;
}

int BarcodeRegistry::GetName(std::int32_t index, std::string& name) {
    name.clear();
    CLinearBarcode* symbology = At(index);
    if (!symbology) return 0;
    symbology->GetName(name);
    return 1;
}

std::string BarcodeRegistry::FilterText(std::int32_t index, std::string text) {
    CLinearBarcode* symbology = At(index);
    return symbology ? symbology->FilterText(std::move(text)) : std::string();
}

}  // namespace marrowby
