#include "dsp/StereoChain.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

using namespace zelvane::dsp;
using namespace zelvane::test;

TEST (StereoChain, BothSidesGiveTheSingleStagesSamplesBitForBit)
{
    constexpr double rate = 96000.0;
    constexpr int fadeLength = 480;

    struct Case { int driveModel, filterModel, nextDriveModel, nextFilterModel, order; float driveDb, resonance; };
    const Case cases[] = {
        { driveSoft, filterLadder, driveSoft, filterLadder, 0, 0.0f, 0.0f },
        { driveSoft, filterLadder, driveDiode, filterPhase, 0, 12.0f, 0.9f },
        { driveDiode, filterDiode, driveFold, filterState, 1, 24.0f, 1.0f },
        { driveFold, filterState, driveSoft, filterDiode, 0, 18.0f, 0.5f },
        { driveFold, filterPhase, driveFold, filterLadder, 1, 6.0f, 0.7f },
    };

    // Two different signals, loud enough to drive every curve, with a stretch of equal inputs
    // for the fold's sine.
    auto left = sineWave (220.0, rate, 4000, 0.9f);
    auto right = sineWave (331.0, rate, 4000, 1.3f);
    for (std::size_t n = 1000; n < 1010; ++n)
        left[n] = right[n] = 0.25f;

    for (const auto& c : cases)
    {
        DriveStage drives[2];
        MultiModeFilter filters[2];
        for (int side = 0; side < 2; ++side)
        {
            drives[side].prepare (fadeLength);
            drives[side].setModelImmediately (c.driveModel);
            drives[side].setDriveAmount (driveAmountForDb (c.driveDb));
            filters[side].prepare (rate, fadeLength);
            filters[side].setModelImmediately (c.filterModel);
            filters[side].setResonance (c.resonance);
        }

        // The same settings for the chain's stages; states are taken from them.
        DriveStage laneDrives[2] { drives[0], drives[1] };
        MultiModeFilter laneFilters[2] { filters[0], filters[1] };
        StereoChain chain;
        chain.take (laneDrives[0], laneDrives[1], laneFilters[0], laneFilters[1]);

        int mismatches = 0;
        for (std::size_t n = 0; n < left.size() && mismatches < 5; ++n)
        {
            const auto cutoff = 300.0f + 2000.0f * (float) (n % 700) / 700.0f; // a moving cutoff
            for (auto* f : { &filters[0], &filters[1], &laneFilters[0], &laneFilters[1] })
                f->setCutoff (cutoff);

            if (n == 1500) // model changes: both curves and both filters cross-fade
                for (int side = 0; side < 2; ++side)
                {
                    drives[side].setModel (c.nextDriveModel);
                    laneDrives[side].setModel (c.nextDriveModel);
                    filters[side].setModel (c.nextFilterModel);
                    laneFilters[side].setModel (c.nextFilterModel);
                }

            float expected[2];
            const float in[2] = { left[n], right[n] };
            for (int side = 0; side < 2; ++side)
            {
                auto driveStep = [&] (float x) { return x + (drives[side].process (x) * 0.8f - x) * 0.9f; };
                auto filterStep = [&] (float x) { return x + (filters[side].process (x) - x) * 0.95f; };
                expected[side] = c.order == 1 ? driveStep (filterStep (in[side])) : filterStep (driveStep (in[side]));
            }

            // Outside the crossfade every other sample takes the fixed-model run.
            Float4 got (in[0], in[1], in[0], in[1]);
            if (n % 2 == 1 && laneDrives[0].fadeRemaining <= 0 && laneFilters[0].fadeRemaining <= 0)
                chain.processRun (&got, 1, c.order, 0.8f, 0.9f, 0.95f, laneDrives[0], laneFilters[0]);
            else
                got = chain.process (got, c.order, 0.8f, 0.9f, 0.95f, laneDrives[0], laneDrives[1], laneFilters[0], laneFilters[1]);
            for (int side = 0; side < 2; ++side)
                if (! exactlyEqual (got[side], expected[side]))
                {
                    ADD_FAILURE() << "drive " << c.driveModel << " filter " << c.filterModel << " side " << side
                                  << " sample " << n << ": " << got[side] << " vs " << expected[side];
                    ++mismatches;
                }
        }

        // Handing the state back leaves the stages where the single ones are.
        chain.give (laneDrives[0], laneDrives[1], laneFilters[0], laneFilters[1]);
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_EQ (laneDrives[side].fadeRemaining, drives[side].fadeRemaining);
            EXPECT_EQ (laneFilters[side].fadeRemaining, filters[side].fadeRemaining);
            EXPECT_TRUE (exactlyEqual (laneDrives[side].process (0.1f), drives[side].process (0.1f)));
            EXPECT_TRUE (exactlyEqual (laneFilters[side].process (0.1f), filters[side].process (0.1f)));
        }
    }
}
