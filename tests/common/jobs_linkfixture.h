#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include "common/document_facadefixture.h"
#include "tools/machine-sim/machinesim.h"

// The facade over the real link to a simulated machine, every pen at its
// defaults, and the frames written since the connection came up: where the
// job tests that watch the wire start from.
class JobLinkFixture : public QObject
{
public:
    JobLinkFixture();

    // Starts the machine and connects; false when the link does not come up.
    bool connectSim();
    // Until no job is being built and nothing waits to be sent.
    void waitIdle();
    // n squares of 0.5 mm on a 0.9 mm grid, none selected: a job takes
    // every object.
    void addRectangles(int n);

    MachineSim sim;   // outlives the facade connected to it
    FacadeFixture f;
    QList<QByteArray> frames;
};
