#pragma once

#include "jobs/builders/jobbuilder.h"
#include "jobs/builders/jobsettings.h"
#include "jobs/builders/jobsnapshot.h"

class Document;

// The plain inputs a job builder takes, for the objects a test put on a
// document: its scene's items topmost first, its sizes, pens and selection
// rule; and the settings of the field the test set up (GlobalCfg), without a
// settings store unless the test gives one.
JobSnapshot snapshotOf(Document& doc);
JobSettings fieldSettings();
// A builder over both, for one job.
JobBuilder builderFor(Document& doc, const JobSettings& settings = fieldSettings());
// The same for the flying, moving and rotary builders, which take the objects
// normalised for moving work (JobBuilder::setFlyChanged): the document keeps
// them normalised.
JobBuilder movingBuilderFor(Document& doc);
