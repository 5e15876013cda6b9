/*
 * Puts the global tesk::settings back to fixed starting values before and after every test built
 * on the fixture, so a test may change them freely and the next one in the same process sees
 * nothing of it.
 */
#pragma once
#include "archiver/settings.h"

#include <gtest/gtest.h>

namespace tesk_test {

// Every test starts from the settings main begins with.
inline void resetSettings()
{
    tesk::ProgramSettings& s = tesk::settings;
    s.threadCount = 1;
    s.modelNumber = 1;
    s.blockSize = -2;
    s.configName = nullptr;
    s.force = s.runHcomp = s.noTags = s.noTest = s.recurse = s.verbose = false;
    s.errorFlag = false;
    s.inputUnread = false;
    s.hcompHeader = s.pcompHeader = s.preprocessCommand = nullptr;
    s.archiveName.clear();
    s.words.clear();
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
};

} // namespace tesk_test
