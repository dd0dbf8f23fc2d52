#pragma once
// A friendly match the person played against NT, for a test to adjust to
// the case it needs.
#include "record/MatchRecord.h"

namespace kestamo::testing {

inline record::MatchRow friendlyAgainstNT()
{
    record::MatchRow r;
    r.finishedAt = "2026-03-04T05:06:07Z";
    r.mode = record::Mode::Friendly;
    r.name1 = "Me";
    r.name2 = "NT";
    r.code1 = 8;
    r.code2 = 12;
    r.rink = 3;
    return r;
}

}  // namespace kestamo::testing
