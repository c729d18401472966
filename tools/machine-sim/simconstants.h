#pragma once

#include <QtGlobal>

// Values that only the simulated machine knows: its defaults, the sizes of
// what it sends and the event code it answers G-code lines with.
namespace SimConst {

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr quint16 kDefaultTcpPort = 8000;
constexpr quint16 kDefaultDiscoveryPort = 1234;

// Twelve characters or fewer keep the network cipher key at its pattern.
constexpr const char* kDefaultName = "BeamDesk-Sim";
constexpr const char* kDefaultHwId = "SIM00001";
constexpr const char* kDefaultModel = "BeamDesk Sim";

constexpr const char* kDiscoveryRequest = "KV-LASER-GET-INFO";
constexpr const char* kDiscoveryReplyTag = "DEVINFO";

// Ack status values: 0 asks the program to send the command again.
constexpr quint8 kAckRefuse = 0;
constexpr quint8 kAckAccept = 1;

// Payload classes of the link.
constexpr quint8 kClassSet = 0x10;
constexpr quint8 kClassGet = 0x11;
constexpr quint8 kClassControl = 0x12;
constexpr quint8 kClassReport = 0x11;
constexpr quint8 kClassAck = 0x47;
constexpr quint8 kClassEvent = 0x49;
constexpr quint8 kClassBusy = 0x4A;

// Event codes the machine sends unasked.
constexpr quint8 kEventStartMark = 14;
constexpr quint8 kEventStartPreview = 15;
// The window of a moving-workpiece job the machine has just entered, a
// 32-bit big-endian index.
constexpr quint8 kEventWindow = 25;
// The program ignores unknown event codes; a G-code machine's text answer
// ("ok", "error:20", a status report) travels under this one.
constexpr quint8 kEventGrblReply = 0x60;

// Marking data: five bytes per record, 1000 records per block.
constexpr int kRecordBytes = 5;
constexpr int kRecordsPerBlock = 1000;
constexpr int kBlockDataBytes = kRecordBytes * kRecordsPerBlock;
constexpr int kFirmwareChunkBytes = 5000;

// A document sent by the machine leaves in packets of this many data bytes.
constexpr int kFilePacketBytes = 1024;
constexpr quint16 kFileEndSequence = 0xFFFF;

// Marker byte of a device-kept mark-parameter set the machine holds.
constexpr quint8 kDevMarkParamWritten = 0x55;

// Serial line speed when throttling is asked for without a rate.
constexpr int kDefaultBaud = 921600;

// Run states of block 4.
constexpr quint32 kRunIdle = 0;
constexpr quint32 kRunMarking = 1;
constexpr quint32 kRunPreviewing = 2;

// Function flag: the machine keeps mark parameters of its own.
constexpr quint32 kFuncDevMarkParam = 0x20000000;

// Galvo field in virtual units; its centre.
constexpr int kFieldUnits = 65535;
constexpr int kFieldCentre = 32768;

} // namespace SimConst

// Opcodes of the five-byte marking records the machine executes.
namespace SimOp {
constexpr int Dot = 0;
constexpr int MarkTo = 1;
constexpr int JumpTo = 2;
constexpr int Frequency = 3;
constexpr int Power = 4;
constexpr int MarkSpeed = 5;
constexpr int PulseWidth = 6;
constexpr int JumpSpeed = 7;
constexpr int LaserOnDelay = 8;
constexpr int LaserOffDelay = 9;
constexpr int JumpDelay = 10;
constexpr int PolygonDelay = 11;
constexpr int MarkEndDelay = 12;
constexpr int DotTime = 14;
constexpr int RepeatCount = 15;
constexpr int Corner = 16;
constexpr int PreviewFrequency = 17;
constexpr int PreviewPower = 18;
constexpr int PreviewSpeed = 19;
constexpr int ZSpeed = 21;
constexpr int AxisMove = 23;
constexpr int WindowIndex = 25;
constexpr int TextRightEdge = 26;
constexpr int AxisDelay = 27;
constexpr int SegmentLength = 28;
constexpr int SegmentOverlap = 31;
constexpr int SegmentBreak = 32;
constexpr int AxisShift = 33;
constexpr int ObjectBegin = 29;
constexpr int ObjectEnd = 30;
constexpr int RasterTravel = 34;
constexpr int GreyBegin = 40;
constexpr int GreyEnd = 41;
constexpr int ZStepPerLayer = 42;
constexpr int LayerCount = 43;
constexpr int ZMove = 44;
constexpr int InnerBegin = 45;
constexpr int InnerEnd = 46;
constexpr int End = 255;
} // namespace SimOp
