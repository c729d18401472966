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
    CameraLost = 4,          // the camera stopped delivering frames to the canvas
    ImportFailed = 5,        // a vector file could not be imported
};

} // namespace DevFault
