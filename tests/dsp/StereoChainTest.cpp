#include "dsp/StereoChain.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>
#include <vector>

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

        // The single stages, sample by sample; the cutoff moves every second sample (one host
        // sample), and the resonance drops to half and to none now and then.
        auto cutoffAt = [] (std::size_t n) { return 300.0f + 2000.0f * (float) ((n / 2) % 350) / 350.0f; };
        auto resonanceAt = [&c] (std::size_t n) { return (n / 2) % 7 == 0 ? 0.0f : (n / 2) % 5 == 0 ? 0.5f * c.resonance : c.resonance; };
        std::vector<float> expected[2] { std::vector<float> (left.size()), std::vector<float> (left.size()) };
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            for (auto* f : { &filters[0], &filters[1] })
            {
                f->setCutoff (cutoffAt (n));
                f->setResonance (resonanceAt (n));
            }
            if (n == 1500) // model changes: both curves and both filters cross-fade
                for (int side = 0; side < 2; ++side)
                {
                    drives[side].setModel (c.nextDriveModel);
                    filters[side].setModel (c.nextFilterModel);
                }

            const float in[2] = { left[n], right[n] };
            for (int side = 0; side < 2; ++side)
            {
                auto driveStep = [&] (float x) { return x + (drives[side].process (x) * 0.8f - x) * 0.9f; };
                auto filterStep = [&] (float x) { return x + (filters[side].process (x) - x) * 0.95f; };
                expected[side][n] = c.order == 1 ? driveStep (filterStep (in[side])) : filterStep (driveStep (in[side]));
            }
        }

        // The chain: the crossfade sample by sample, elsewhere the fixed-model run for one or
        // two samples of one cutoff, or for two to five host samples of moving cutoff and
        // resonance read from per-host-sample records (the steps sit among other fields, as in
        // the engine's), taking turns with single samples.
        struct Record
        {
            float before = 0.0f;
            StereoChain::FilterStep filter;
            int after = 0;
        };
        Record records[5];
        Float4 got[10];
        int mismatches = 0;
        for (std::size_t n = 0; n < left.size() && mismatches < 5;)
        {
            for (auto* f : { &laneFilters[0], &laneFilters[1] })
            {
                f->setCutoff (cutoffAt (n));
                f->setResonance (resonanceAt (n));
            }
            if (n == 1500)
                for (int side = 0; side < 2; ++side)
                {
                    laneDrives[side].setModel (c.nextDriveModel);
                    laneFilters[side].setModel (c.nextFilterModel);
                }

            for (std::size_t k = 0; k < 10 && n + k < left.size(); ++k)
                got[k] = Float4 (left[n + k], right[n + k], left[n + k], right[n + k]);
            std::size_t length = 1;
            const bool fading = laneDrives[0].fade.isRunning() || laneFilters[0].fade.isRunning();
            const auto hostSamples = 2 + (n / 2) % 4;
            if (! fading && n % 2 == 0 && (n / 2) % 3 == 0 && n + 2 * hostSamples <= left.size()
                && (n >= 1500 || n + 2 * hostSamples <= 1500))
            {
                // The stages are set host sample by host sample, as an owner filling the records
                // would leave them.
                for (std::size_t h = 0; h < hostSamples; ++h)
                {
                    for (auto* f : { &laneFilters[0], &laneFilters[1] })
                    {
                        f->setCutoff (cutoffAt (n + 2 * h));
                        f->setResonance (resonanceAt (n + 2 * h));
                    }
                    records[h].filter.set (laneFilters[0].model, laneFilters[0], laneFilters[0]);
                }
                length = 2 * hostSamples;
                chain.processRun (got, (int) length, c.order, 0.8f, 0.9f, 0.95f, laneDrives[0], laneFilters[0],
                                  &records[0].filter, (std::ptrdiff_t) sizeof (Record));
            }
            else if (! fading && n % 2 == 0 && n + 1 < left.size() && n + 1 != 1500 && (n / 2) % 3 != 0)
            {
                length = 2;
                chain.processRun (got, 2, c.order, 0.8f, 0.9f, 0.95f, laneDrives[0], laneFilters[0]);
            }
            else if (! fading && n % 2 == 1)
                chain.processRun (got, 1, c.order, 0.8f, 0.9f, 0.95f, laneDrives[0], laneFilters[0]);
            else
                got[0] = chain.process (got[0], c.order, 0.8f, 0.9f, 0.95f, laneDrives[0], laneDrives[1], laneFilters[0], laneFilters[1]);

            for (std::size_t k = 0; k < length; ++k)
                for (int side = 0; side < 2; ++side)
                    if (! exactlyEqual (got[k][side], expected[side][n + k]))
                    {
                        ADD_FAILURE() << "drive " << c.driveModel << " filter " << c.filterModel << " side " << side
                                      << " sample " << n + k << ": " << got[k][side] << " vs " << expected[side][n + k];
                        ++mismatches;
                    }
            n += length;
        }

        // Handing the state back leaves the stages where the single ones are.
        chain.give (laneDrives[0], laneDrives[1], laneFilters[0], laneFilters[1]);
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_EQ (laneDrives[side].fade.remaining, drives[side].fade.remaining);
            EXPECT_EQ (laneFilters[side].fade.remaining, filters[side].fade.remaining);
            EXPECT_TRUE (exactlyEqual (laneDrives[side].process (0.1f), drives[side].process (0.1f)));
            EXPECT_TRUE (exactlyEqual (laneFilters[side].process (0.1f), filters[side].process (0.1f)));
        }
    }
}
