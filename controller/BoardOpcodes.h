#pragma once
// Every board_opcode the library sends, 0xNNAAKKTT: NN data words after the opcode (0x80: a
// count word, then that many words), AA the number of axes, KK the kind, TT the class. Named
// after the exports that send them.
#include <cstdint>

namespace kmx {

using board_opcode = uint32_t;

// Classes (TT).
constexpr uint32_t kClassMotion = 0x00;
constexpr uint32_t kClassSetting = 0x01;
constexpr uint32_t kClassStop = 0x02;
constexpr uint32_t kClassResume = 0x03;
constexpr uint32_t kClassTrigger = 0x04;
constexpr uint32_t kClassOutput = 0x05;
constexpr uint32_t kClassLaserAndData = 0x06;
constexpr uint32_t kClassSelfTest = 0x07;

// ORed into the packed opcode (never into the record) while the batch flag is on.
constexpr board_opcode kBatchBit = 0x40;
constexpr board_opcode kVariableLengthMark = 0x80000000;

constexpr uint32_t OpcodeClass(board_opcode opcode) { return opcode & 0xFF; }
constexpr bool IsVariableLength(board_opcode opcode) { return (opcode & kVariableLengthMark) != 0; }
// The fixed number of data words; meaningless for the variable-length opcodes.
constexpr int FixedDataWords(board_opcode opcode) { return static_cast<int>(opcode >> 24); }

// Settings.
constexpr board_opcode kOpSetVectorConspeed = 0x01000201;
constexpr board_opcode kOpSetEllipseRatio = 0x01004401;
constexpr board_opcode kOpSetRampFlag = 0x01004601;
constexpr board_opcode kOpSetSCurve = 0x01004701;
constexpr board_opcode kOpSwitchBacklash = 0x01004B01;  // start_backlash and end_backlash
constexpr board_opcode kOpSetHomeMode = 0x01014001;
constexpr board_opcode kOpSetOutmode = 0x01014101;
constexpr board_opcode kOpSetGetposMode = 0x01014801;
constexpr board_opcode kOpSetLevelSprt = 0x01014D01;
constexpr board_opcode kOpSetSignalIn = 0x01014E01;
constexpr board_opcode kOpSetAxisRatio = 0x02004401;
constexpr board_opcode kOpSetBacklash = 0x02004A01;
constexpr board_opcode kOpSetCmdCounter = 0x02004C01;
constexpr board_opcode kOpSetConspeed = 0x02010001;
constexpr board_opcode kOpSetEncoderMode = 0x02014201;
constexpr board_opcode kOpSetMaxspeed = 0x02014301;
constexpr board_opcode kOpSetAbsPos = 0x02014501;
constexpr board_opcode kOpSetVectorProfile = 0x03000301;
constexpr board_opcode kOpSetSSection = 0x03004901;
constexpr board_opcode kOpSetProfile = 0x04010101;

// Laser, raster and data words.
constexpr board_opcode kOpSetScanStep = 0x01000206;
constexpr board_opcode kOpSetScanStartpos = 0x01000306;
constexpr board_opcode kOpSetScanBacklash = 0x01000406;
constexpr board_opcode kOpSetLaserMode = 0x01000606;
constexpr board_opcode kOpChangeVoltage = 0x01000706;
constexpr board_opcode kOpDelayTime = 0x01000806;
constexpr board_opcode kOpSetPowerMode = 0x01000C06;
constexpr board_opcode kOpSetPwmFrq = 0x01000D06;
constexpr board_opcode kOpWriteData = 0x02000006;
constexpr board_opcode kOpCSetPower = 0x05000E06;
constexpr board_opcode kOpWriteDataBlock = 0x80000106;
constexpr board_opcode kOpBatchFrame = 0x80000906;
constexpr board_opcode kOpWritePowerData = 0x80000A06;
constexpr board_opcode kOpWritePowerTab = 0x80000B06;

// Stops, pause and resume.
constexpr board_opcode kOpSuddenStop = 0x01010002;
constexpr board_opcode kOpMoveResume = 0x01010003;
constexpr board_opcode kOpDecelStop = 0x01010102;
constexpr board_opcode kOpMovePause = 0x01010202;
constexpr board_opcode kOpSuddenStop2 = 0x01020002;
constexpr board_opcode kOpDecelStop2 = 0x01020102;
constexpr board_opcode kOpSuddenStop3 = 0x01030002;
constexpr board_opcode kOpDecelStop3 = 0x01030102;

// Trigger, outputs and self test.
constexpr board_opcode kOpTrigPosition = 0x02000004;
constexpr board_opcode kOpOutportData = 0x02000305;
constexpr board_opcode kOpSystemTest = 0x0A000107;

// Motion.
constexpr board_opcode kOpConPmove = 0x02010000;
constexpr board_opcode kOpConVmove = 0x02010100;
constexpr board_opcode kOpConHmove = 0x02010200;
constexpr board_opcode kOpFastPmove = 0x02014000;
constexpr board_opcode kOpFastVmove = 0x02014100;
constexpr board_opcode kOpFastHmove = 0x02014200;
constexpr board_opcode kOpConPmove2 = 0x03020000;
constexpr board_opcode kOpConVmove2 = 0x03020100;
constexpr board_opcode kOpConHmove2 = 0x03020200;
constexpr board_opcode kOpConLine2 = 0x03022000;
constexpr board_opcode kOpFastPmove2 = 0x03024000;
constexpr board_opcode kOpFastVmove2 = 0x03024100;
constexpr board_opcode kOpFastHmove2 = 0x03024200;
constexpr board_opcode kOpFastLine2 = 0x03026000;
constexpr board_opcode kOpArcCenter = 0x04020300;
constexpr board_opcode kOpFastArcCenter = 0x04024300;
constexpr board_opcode kOpConPmove3 = 0x04030000;
constexpr board_opcode kOpConVmove3 = 0x04030100;
constexpr board_opcode kOpConHmove3 = 0x04030200;
constexpr board_opcode kOpConLine3 = 0x04032000;
constexpr board_opcode kOpFastPmove3 = 0x04034000;
constexpr board_opcode kOpFastVmove3 = 0x04034100;
constexpr board_opcode kOpFastHmove3 = 0x04034200;
constexpr board_opcode kOpFastLine3 = 0x04036000;

}  // namespace kmx
