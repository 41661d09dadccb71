/*
 * Supplies what the concrete coordinate systems build on: conversion of lengths to pulses, the
 * test for an unset logic origin, the look-up of a card's pulse range and the timed switching of
 * outputs. Init stores the owning machine, and the hardware helpers go through that pointer, so it
 * has to run before them. The motion methods at the end move nothing and return a fixed code, so a
 * derived class overrides just those its axes can do.
 */
#include "app/machine/coords/CoordSystem.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineWindows.h"
#include "platform/win/Clock.h"

namespace machine {

// Follows the axis id to its hardware-list entry and on to the card; before Init, or for an axis
// without a card, there is no range.
std::optional<technics::MotionRange> CoordSystem::CardPulseRange(std::int16_t axisId) const {
    if (!machine) return std::nullopt;
    const HardwareList& hardware = machine->Hardware();
    const MotionCard* card = hardware.CardOf(hardware.AxisEntry(axisId));
    if (!card) return std::nullopt;
    return card->PulseRange();
}

namespace {
constexpr std::uint32_t kOutputSettleMilliseconds = 100;
}  // namespace

// Compares bytes, so a computed value that merely comes close to the marker counts as a real
// origin.
bool IsNoLogicOrigin(double value) { return std::memcmp(&value, &NO_LOGIC_ORIGIN, sizeof value) == 0; }

int LengthToPulses(double length, double pulseLength) {
    // With a pulse length of 0.00484375, a length of 10 is 2064.5 pulses and gives 2064; -10 gives
    // -2064.
    const double pulses = std::trunc(length / pulseLength);
    // 0 / 0 ends here: a NaN would fail both range tests below, and its cast to int is undefined.
    if (std::isnan(pulses)) return 0;
    if (pulses >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (pulses <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(pulses);
}

void CoordSystem::SwitchOutputsInTurn(std::int16_t firstOutput, std::int16_t secondOutput, std::int32_t value) {
    for (const std::int16_t output : {firstOutput, secondOutput}) {
        // An output that is not configured costs no waiting time either.
        if (output == -1) continue;
        SwitchOutput(machine->Hardware(), output, output, value);
        win::Sleep(kOutputSettleMilliseconds);
    }
}

int CoordSystem::Init(Machine* owner) {
    machine = owner;
    return 1;
}

QWidget* CoordSystem::CreateSettingsPage(int& templateId) {
    MachineWindowMaker* maker = GetMachineWindowMaker();
    return maker ? maker->CreateSettingsPage(*this, templateId) : nullptr;
}
int CoordSystem::GetTableRange(double*, double*, int) { return 1; }
int CoordSystem::GoHome(int) { return 1; }
int CoordSystem::JogAxis1Plus(int, double) { return 0; }
int CoordSystem::JogAxis1Minus(int, double) { return 0; }
int CoordSystem::JogAxis2Plus(int, double) { return 0; }
int CoordSystem::JogAxis2Minus(int, double) { return 0; }
int CoordSystem::JogAxis3Plus(int, double) { return 0; }
int CoordSystem::JogAxis3Minus(int, double) { return 0; }
int CoordSystem::ReadPosition(AxisPoint&) { return 0; }
int CoordSystem::SetVectorProfile(double, double, double) { return 1; }
int CoordSystem::SetSpeed(double) { return 1; }
int CoordSystem::SetVertexSpeed(double) { return 1; }
int CoordSystem::MoveTo(double, double) { return 1; }
int CoordSystem::LineTo(double, double) { return 1; }

}  // namespace machine
