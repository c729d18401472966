#pragma once

#include <QtGlobal>

// The vocabulary of the machine link: frame bytes, payload classes, parameter
// and control ids. SerialControl derives from LinkIds so that the ids read as
// SerialControl::PARAM_... and SerialControl::CONTROL_....
struct LinkIds
{
    // Frame bytes.
    static constexpr uchar kCmdStart = 0xA1;   // frames to the machine
    static constexpr uchar kReplyStart = 0xB1; // frames from the machine
    static constexpr uchar kTrailer0 = 0x66;   // trailer, frames to the machine only
    static constexpr uchar kTrailer1 = 0x88;

    // Payload classes (byte 0 of the plain payload).
    enum PayloadClass : uchar {
        CLASS_SET_PARAM = 0x10,
        CLASS_GET_PARAM = 0x11,
        CLASS_CONTROL = 0x12,
        REPLY_REPORT = 0x11,
        REPLY_ACK = 0x47,
        REPLY_EVENT = 0x49,
        REPLY_BUSY = 0x4A,
    };

    enum PARAM : uchar {
        PARAM_MARK_DATA = 1,
        PARAM_CALI = 2,
        PARAM_LENS = 3,
        PARAM_STATUS = 4,
        PARAM_MARK_TIME = 5,
        PARAM_MARK_PROGRESS = 6,
        PARAM_PREVIEW_DATA = 7,
        PARAM_LASER = 8,
        PARAM_MOTOR_PULSE = 9,
        PARAM_MOTOR = 10,
        PARAM_HW_INFO = 11,
        PARAM_OTA_DATA = 12,
        PARAM_OTA_PROGRESS = 13,
        PARAM_MOVE_TRACK = 16,
        PARAM_MUL_CALI = 19,
        PARAM_WIFI_AP = 20,
        PARAM_ERROR = 22,
        PARAM_ERROR_STOP = 23,
        PARAM_XYZ = 24,
        PARAM_UNNAMED_25 = 25, // event of four bytes, cached and never read
        PARAM_DEV_INFO = 27,
        PARAM_Z_MM = 28,
        PARAM_FUNC = 29,
        PARAM_BLOCK_32 = 32,   // block transfers whose ack carries the send position
        PARAM_FILE = 33,
        PARAM_FILE_ACK = 34,
        PARAM_DEV_ID = 35,
        PARAM_BLOCK_37 = 37,
        PARAM_BLOCK_38 = 38,
        PARAM_EXT_DATA = 40,
        PARAM_DEV_MARK_PARAM_1 = 41,
        PARAM_DEV_MARK_PARAM_0 = 42,
    };

    enum CONTROL : uchar {
        CONTROL_START_MARK = 0,
        CONTROL_STOP_MARK = 1,
        CONTROL_LASER_ON = 2,
        CONTROL_LASER_OFF = 3,
        CONTROL_START_PREVIEW = 4,
        CONTROL_STOP_PREVIEW = 5,
        CONTROL_PAUSE_MARK = 6,
        CONTROL_RESUME_MARK = 7,
        CONTROL_MOTOR_TEST_START = 8,
        CONTROL_MOTOR_TEST_STOP = 9,
        CONTROL_MOTOR_TEST_RUN = 10,
        CONTROL_REBOOT = 11,
        CONTROL_MOTOR1_ZERO = 12,
        CONTROL_GRBL_CMD = 14,
        CONTROL_Z_ZERO = 16,
        CONTROL_Z_MOVE = 17,
        CONTROL_MOVE_XY = 19,
    };

    // Event codes besides the PARAM values they share.
    enum EventCode : uchar {
        EVENT_TRIGGER_MARK = 14,
        EVENT_TRIGGER_PREVIEW = 15,
    };

    // Block sizes.
    static constexpr int kBlockDataBytes = 5000;   // data bytes of one mark-data or firmware block
    static constexpr int kFileAckOk = 1;
};
