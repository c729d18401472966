#pragma once

// The (type, code) pairs of devErrorChanged(type, code), from the link and
// from the editing facade. Codes of jobs that were not sent or did not
// finish are EditObjectView::JobError (type Program).
namespace DevFault {
enum Kind : int {
    Machine = 1, // code: the fault value of the machine's fault event
    Program = 2, // code: one of Code below
};

enum Code : int {
    FileTransferGivenUp = 1, // a file sent to the machine went unanswered three times
    QueueFull = 2,           // the link's command ring is full; the command was refused
    Model3DParseFailed = 3,  // a 3D model of the job could not be parsed (the objects' pre-build result)
    CameraLost = 4,          // the camera stopped delivering frames to the canvas
    ImportFailed = 5,        // a drawing or model file could not be imported
    SerialOpenFailed = 6,    // the serial port the user chose to connect did not open
    SettingsNotStored = 7,   // a setting did not reach "config.ini"; the reason is in GlobalCfg::m_strErrReason
};

} // namespace DevFault
