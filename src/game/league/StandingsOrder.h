#pragma once
// The order of the standings table: points, then goal difference, then goals for, each
// highest first.
#include <vector>

#include "game/league/team.h"

namespace league {

std::vector<team> sortStandings(std::vector<team> teams);

}  // namespace league
