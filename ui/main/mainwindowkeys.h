#pragma once

// Settings keys only the main window reads or writes; the shared ones are in
// app/services/settingkeys.h.
namespace MainWindowKeys {

constexpr char SysName[] = "SYS/name";       // window title
constexpr char SysVersion[] = "SYS/version"; // shown after "V" in the title strip
constexpr char FileOpenLastFile[] = "FILE/openLastFile";
constexpr char FileName[] = "FILE/strName";  // path of the current document
constexpr char LensSizeKey[] = "iLensSize";  // in the group "LENSTYPE<n>_LENS"

// The field size assumed when the settings give none that can be divided by.
constexpr int DefaultLensSizeMm = 100;
// Device type codes of "SYS/DefaultDevType".
constexpr int DevTypeGalvo = 0;
constexpr int DevTypeGrbl = 1;

// The untitled document: "&.bwf" in "jobs/" of the settings folder.
constexpr char JobsFolder[] = "jobs/";
constexpr char UntitledName[] = "&.bwf";

} // namespace MainWindowKeys
