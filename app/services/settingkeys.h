#pragma once

// Keys of "config.ini": group, slash, key; the letter after the slash gives
// the type where there is one ("i" integer, "f" real, "b" boolean, "str" text).
// Each key's type and default value are in app/services/settingstable.cpp.
namespace SettingKeys {

constexpr char SysLang[] = "SYS/lang";
constexpr char SysLangChanged[] = "SYS/langChanged";
constexpr char SysName[] = "SYS/name";                // window title
constexpr char SysVersion[] = "SYS/version";          // shown after "V" in the title strip
constexpr char FileOpenLastFile[] = "FILE/openLastFile"; // open the last document at start-up
constexpr char FileStrName[] = "FILE/strName";        // path of the current document
constexpr char SysMagic[] = "SYS/Magic";              // hidden-mode access code as entered
constexpr char SysMagicCode[] = "SYS/MagicCode";      // the access code it must equal
constexpr char SysSuperAdmin[] = "SYS/strSuperAdmin"; // the user the panel's screen saver leaves alone

constexpr char MotorType[] = "MOTOR/motorType";
constexpr char MotorPerPulse[] = "MOTOR/motor%1PerPulse";     // %1: motor type
constexpr char MotorDiameter[] = "MOTOR/motor%1Diameter";     // %1: motor type, mm
constexpr char MotorPulseMM[] = "MOTOR/motor%1PulseMM";       // %1: motor kind, or 2 for Z; pulses per mm
constexpr char MotorCurZAxis[] = "MOTOR/motorCurZAxis";       // Z position, mm
constexpr char MotorTray[] = "MOTOR/motorTray";               // 3D jobs move the tray, not the head

// Lens, laser and motor blocks sent to the machine. Lens keys take the prefix
// "LENSTYPE<n>_" of the current lens type.
constexpr char LensType[] = "LENS/iLensType";
constexpr char LensTypePrefix[] = "LENSTYPE%1_";
constexpr char LensScaleX[] = "LENS/fScaleX";
constexpr char LensScaleY[] = "LENS/fScaleY";
constexpr char LensDistorX[] = "LENS/fDistorX";
constexpr char LensDistorY[] = "LENS/fDistorY";
constexpr char LensOrthoX[] = "LENS/fOrthoX";
constexpr char LensOrthoY[] = "LENS/fOrthoY";
constexpr char LensTrapezoidX[] = "LENS/fTrapezoidX";
constexpr char LensTrapezoidY[] = "LENS/fTrapezoidY";
constexpr char PreviewRedScaleX[] = "PREVIEW/fRedLaserScaleX";
constexpr char PreviewRedScaleY[] = "PREVIEW/fRedLaserScaleY";
constexpr char PreviewRedOffsetX[] = "PREVIEW/fRedLaserOffsetX";
constexpr char PreviewRedOffsetY[] = "PREVIEW/fRedLaserOffsetY";
constexpr char LensOffsetX[] = "LENS/fLenOffsetX";
constexpr char LensOffsetY[] = "LENS/fLenOffsetY";
constexpr char LensSize[] = "LENS/iLensSize";          // mm
constexpr char LensXYSwap[] = "LENS/bXYSwap";
constexpr char LensMirrorX[] = "LENS/bMirrorX";
constexpr char LensMirrorY[] = "LENS/bMirrorY";
// The lens test mark: frequency, power and speed of the mark, rectangle size.
constexpr char LensMarkFreq[] = "LENS/iMarkFreq";
constexpr char LensMarkPower[] = "LENS/iMarkPower";
constexpr char LensMarkSpeed[] = "LENS/iMarkSpeed";
constexpr char LensRectSize[] = "LENS/iRectSize";

constexpr char LaserType[] = "LASER/iLaserType";
constexpr char LaserMoAlwayOpen[] = "LASER/iMoAlwayOpen";
constexpr char LaserMoOpenDelay[] = "LASER/iMoOpenDelay";
constexpr char LaserPwmPolar[] = "LASER/bUVPwmPolar";
constexpr char LaserGatePolar[] = "LASER/bUVGatePolar";
constexpr char LaserInRedLaser[] = "LASER/inRedLaser";
constexpr char LaserPreviewFreq[] = "LASER/iBluePreviewFreq";   // kHz
constexpr char LaserPreviewPower[] = "LASER/iBluePreviewPower"; // per cent
constexpr char LaserMinFreq[] = "LASER/i%1MinFreq";   // %1: CO2, IPG, UV, YAG, Blue; kHz
constexpr char LaserMaxFreq[] = "LASER/i%1MaxFreq";
constexpr char LaserMaxPower[] = "LASER/i%1MaxPower"; // per cent
constexpr char LaserUVEnablePulseWidth[] = "LASER/bUVEnablePulseWidth";
constexpr char LaserMOPAEnablePulseWidth[] = "LASER/bMOPAEnablePulseWidth";
// Kept in the settings only; the laser block does not carry them.
constexpr char LaserFirstPulseEnable[] = "LASER/iFirstPulseEnable";         // CO2 first-pulse suppression
constexpr char LaserFirstPulseStartPower[] = "LASER/iFirstPulseStartPower"; // per cent
constexpr char LaserFirstPowerAdd[] = "LASER/iFirstPowerAdd";               // per cent
constexpr char LaserStandbyEnable[] = "LASER/iStandbyEnable";               // CO2 pre-ionisation
constexpr char LaserStandbyFrq[] = "LASER/fStandbyFrq";                     // kHz
constexpr char LaserStandbyPulseWidth[] = "LASER/iStandbyPulseWidth";       // tenths of a microsecond
constexpr char LaserUVBrand[] = "LASER/iUVBrand";                           // item index
constexpr char LaserYAGAnalogMode[] = "LASER/iYAGAnalogMode";               // 0: 0-5 V, 1: 0-10 V

constexpr char MotorMode[] = "MOTOR/mode";
constexpr char MotorMinSpeed[] = "MOTOR/motor%1MinSpeed";     // %1: motor type, or 2 for Z
constexpr char MotorMaxSpeed[] = "MOTOR/motor%1MaxSpeed";
constexpr char MotorStepTime[] = "MOTOR/motor%1StepTime";
constexpr char MotorReverse[] = "MOTOR/motor%1Reverse";
constexpr char MotorReturnSpeed[] = "MOTOR/motor%1ReturnSpeed";
constexpr char MotorMovePrefix[] = "Move";                    // moving-axis variant in place of %1

// Lens field calibration page: the 17 control points as "x,y;" pairs, and
// the power of its test square (per cent).
constexpr char CaliPos[] = "CALI/caliPos";
constexpr char CaliMarkPower[] = "CALI/markPower";
// Custom deep marking with a Z axis (G-code machines).
constexpr char MotorCustomSpeed[] = "MOTOR/motorCustomSpeed";                 // Z feed, mm/min
constexpr char MotorCustomDeepEnable[] = "MOTOR/motorCustomDeepEnable";
constexpr char MotorCustomStartZEnable[] = "MOTOR/motorCustomStartZEnable";
constexpr char MotorCustomStartZ[] = "MOTOR/motorCustomStartZ";               // mm
constexpr char MotorCustomDelayOutEnable[] = "MOTOR/motorCustomDelayOutEnable";
constexpr char MotorCustomDelayOutOpen[] = "MOTOR/motorCustomDelayOutOpen";   // ms, negative: early
constexpr char MotorCustomDelayOutClose[] = "MOTOR/motorCustomDelayOutClose"; // ms

// Pens and job parameters.
constexpr char DefaultDevType[] = "SYS/DefaultDevType"; // 1: G-code device
constexpr char TmpMaxMarkSpeed[] = "PARAM/maxMarkSpeed";  // mm/s, held in memory only
constexpr char PreviewSpeed[] = "PREVIEW/previewSpeed";
constexpr char MainConnectType[] = "MAIN/connectType"; // 2 USB serial, 3 network
constexpr char SysEnableScanWiFi[] = "SYS/EnableScanWiFi"; // 0: connect scans USB only
constexpr char DxfHatchToPath[] = "DXF/hatchToPath";
// Frame file of the simulated camera; empty: real cameras by index.
constexpr char CameraSimFrame[] = "CAMERA/simCameraFrame";

// Arrow-key moves of the selection, mm: plain, with Ctrl, with Shift.
constexpr char SysKeyMoveObjStep[] = "SYS/KeyMoveObjStep";
constexpr char SysCtrlKeyMoveObjStep[] = "SYS/CtrlKeyMoveObjStep";
constexpr char SysShiftKeyMoveObjStep[] = "SYS/ShiftKeyMoveObjStep";
constexpr char MarkParamGroup[] = "MARK_PARAM";        // job parameters carried in documents

// Job streaming, control and red-light preview.
constexpr char MarkMode[] = "MARK/markMode";                   // 0 single ... 6 rotary flying
constexpr char MotorStepDeep[] = "MOTOR/motorStepDeep";        // deep engraving: mm per layer
constexpr char MotorDeep[] = "MOTOR/motorDeep";                // deep engraving: total depth, mm
constexpr char MotorMovePerPulse[] = "MOTOR/motorMovePerPulse"; // moving axis, pulses per mm
constexpr char MotorMoveDelay[] = "MOTOR/motorMoveDelay";
constexpr char PipelineEncoDiameter[] = "PIPELINE/fEncoDiameter"; // encoder wheel, mm
constexpr char PipelineEncoPulse[] = "PIPELINE/iEncoPulse";       // pulses per revolution
constexpr char PreviewOutline[] = "PREVIEW/previewOutline";       // preview the size box only
constexpr char GrblLensSize[] = "GRBL/iLensSize";
constexpr char GrblMoveStep[] = "GRBL/grblMoveStep";              // axis move buttons

} // namespace SettingKeys
