#pragma once
// Taking back the copies of a migration that the user stopped, so that the
// target folder holds what it held before the run. Only a file that the
// run made where nothing stood before goes; a file that was there before
// the run stays, whatever the copy did to it (a replaced file cannot be
// given back its old bytes, and removing it would lose the new ones too).

#include "migration/MigrationCopies.h"
#include "platform/AnsiString.h"

#include <vector>

class TCopyUndo {
public:
    // Looks at each pair's target before the copy.
    explicit TCopyUndo(const std::vector<TCopyPair>& pairs);

    // Removes each target where nothing stood before that now holds a whole
    // copy of its origin. Gives those that it could not remove.
    std::vector<AnsiString> TakeBack() const;

private:
    std::vector<TCopyPair> fresh_;   // the pairs whose target was not there
};
