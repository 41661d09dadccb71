#pragma once
// The object-extension library's class table: its 7 classes in the order of registration and of
// class-object lookup. ProgIDs are "Marrowby.<Class>.1" and "Marrowby.<Class>"; project files name
// the entity classes by them, so no row is ever renamed or moved.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/Server.h"

// Type library MARROWBYLib 1.0. Fixed once for the whole system: hosts create the classes by these
// identifiers and the registry store keeps them. Never change one.
inline constexpr GUID LIBID_MARROWBYLib{0x879C1430, 0xF8B8, 0x452A, {0xA3, 0x40, 0xDB, 0x59, 0xD6, 0xD9, 0x2F, 0x95}};

inline constexpr CLSID CLSID_UxDbMarkText{0x0AD2729C, 0xC06A, 0x44F8, {0xAF, 0x60, 0x09, 0xF7, 0x11, 0xD3, 0x5B, 0xB2}};
inline constexpr CLSID CLSID_CreateMarkTextCmd{
    0x74BF9BEE, 0x614D, 0x4945, {0xB4, 0xA8, 0x12, 0x74, 0x25, 0x0C, 0xE1, 0x9A}};
inline constexpr CLSID CLSID_CreateBarCodeCmd{
    0x2A79C87E, 0x98C1, 0x4823, {0x91, 0x71, 0x5A, 0x92, 0x7B, 0x80, 0x4C, 0xF5}};
inline constexpr CLSID CLSID_UxDbBarCode{0x904ADB62, 0x680F, 0x48DF, {0x83, 0x66, 0x1E, 0x7A, 0x96, 0x80, 0xDE, 0xDE}};
inline constexpr CLSID CLSID_UxAttribEditManager{
    0x59969E2E, 0x0F23, 0x4557, {0x92, 0x5B, 0xAD, 0x85, 0x2E, 0x09, 0x3D, 0x86}};
inline constexpr CLSID CLSID_Create2DBarCodeCmd{
    0x9FEF2D5B, 0x74C8, 0x41AF, {0x8B, 0x85, 0x77, 0xB3, 0x12, 0x64, 0x16, 0x95}};
inline constexpr CLSID CLSID_UxDb2DBarCode{
    0x6B269258, 0x07D8, 0x4B30, {0xAC, 0x71, 0x97, 0x59, 0xEC, 0xB3, 0x84, 0xDA}};

namespace marrowby {

struct MarrowbyClass {
    const CLSID* clsid;
    const char* className;
};

inline constexpr MarrowbyClass kMarrowbyClasses[] = {
    {&CLSID_UxDbMarkText, "UxDbMarkText"},
    {&CLSID_CreateMarkTextCmd, "CreateMarkTextCmd"},
    {&CLSID_CreateBarCodeCmd, "CreateBarCodeCmd"},
    {&CLSID_UxDbBarCode, "UxDbBarCode"},
    {&CLSID_UxAttribEditManager, "UxAttribEditManager"},
    {&CLSID_Create2DBarCodeCmd, "Create2DBarCodeCmd"},
    {&CLSID_UxDb2DBarCode, "UxDb2DBarCode"},
};

static_assert(std::size(kMarrowbyClasses) == 7);

using com::BuiltClass;

// The server entries of the 7 rows in table order (see com::MakeClassEntries).
std::vector<com::ClassEntry> MakeClassEntries(std::span<const BuiltClass> built);

}  // namespace marrowby
