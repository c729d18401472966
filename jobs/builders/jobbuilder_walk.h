#pragma once

// The state a JobBuilder keeps for a build made in steps.
#include "jobs/builders/jobbuilder.h"
#include "jobs/records/markrecordlist.h"
#include "jobs/builders/pathmarkwalker.h"

struct JobBuilder::Walk
{
    MarkRecordList out;
    PathMarkWalker walker;
    float k = 0;
    int zMarkSpeed = 0;
    int zReturnSpeed = 0;
    // A refused job leaves the Z state as it found it.
    double startCurZ = 0;
    double startDstZ = 0;
    bool stopped = false; // the job refused, the trace cut short
    bool failed = false;  // a preview that could not be made: handed empty
    explicit Walk(const PathMarkWalker::Options& options)
        : walker(out, options)
    {
    }
};
