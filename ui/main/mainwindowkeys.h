#pragma once

// Names only the main window uses; its settings keys are in
// app/services/settingkeys.h.
namespace MainWindowKeys {

// The untitled document: "&.bwf" in "jobs/" of the settings folder.
constexpr char JobsFolder[] = "jobs/";
constexpr char UntitledName[] = "&.bwf";

} // namespace MainWindowKeys
