#pragma once
// The tournament window's members, held as arrays so that rules can index
// them; the named accessors let the window bind each member by its own name.
#include <array>
#include <cstdint>
#include <string>

#include "season/SeasonTables.h"

namespace kestamo::season {

struct TournamentState {
    std::int16_t Game = 0;  // 1..35: the next match of the ladder
    std::int16_t Q = 1;     // 1 normal, 2 waiting for NEXT, 3 restore
    std::array<std::int16_t, kEntries> tokens{};   // Teama..Teamh
    std::array<std::int16_t, kEntries> codes{};    // Team1..Team8
    std::array<std::string, kEntries> labels{};    // A01..A08, by position 1..8
    std::array<std::int16_t, kSlots> bracket{};    // Teamaa..Teamoo
    std::int16_t Team0 = 0;  // latest winner of an entry-a match
    std::int16_t Teamx = 0;  // tokens of side 1 and side 2 of the match set up
    std::int16_t Teamy = 0;

    std::int16_t& Teama() { return tokens[a]; }
    std::int16_t& Teamb() { return tokens[b]; }
    std::int16_t& Teamc() { return tokens[c]; }
    std::int16_t& Teamd() { return tokens[d]; }
    std::int16_t& Teame() { return tokens[e]; }
    std::int16_t& Teamf() { return tokens[f]; }
    std::int16_t& Teamg() { return tokens[g]; }
    std::int16_t& Teamh() { return tokens[h]; }

    std::int16_t& Team1() { return codes[a]; }
    std::int16_t& Team2() { return codes[b]; }
    std::int16_t& Team3() { return codes[c]; }
    std::int16_t& Team4() { return codes[d]; }
    std::int16_t& Team5() { return codes[e]; }
    std::int16_t& Team6() { return codes[f]; }
    std::int16_t& Team7() { return codes[g]; }
    std::int16_t& Team8() { return codes[h]; }

    std::string& A01() { return labels[0]; }
    std::string& A02() { return labels[1]; }
    std::string& A03() { return labels[2]; }
    std::string& A04() { return labels[3]; }
    std::string& A05() { return labels[4]; }
    std::string& A06() { return labels[5]; }
    std::string& A07() { return labels[6]; }
    std::string& A08() { return labels[7]; }

    std::int16_t& Teamaa() { return bracket[aa]; }
    std::int16_t& Teambb() { return bracket[bb]; }
    std::int16_t& Teamcc() { return bracket[cc]; }
    std::int16_t& Teamdd() { return bracket[dd]; }
    std::int16_t& Teamee() { return bracket[ee]; }
    std::int16_t& Teamff() { return bracket[ff]; }
    std::int16_t& Teamgg() { return bracket[gg]; }
    std::int16_t& Teamhh() { return bracket[hh]; }
    std::int16_t& Teamii() { return bracket[ii]; }
    std::int16_t& Teamjj() { return bracket[jj]; }
    std::int16_t& Teamkk() { return bracket[kk]; }
    std::int16_t& Teamll() { return bracket[ll]; }
    std::int16_t& Teammm() { return bracket[mm]; }
    std::int16_t& Teamnn() { return bracket[nn]; }
    std::int16_t& Teamoo() { return bracket[oo]; }
};

}  // namespace kestamo::season
