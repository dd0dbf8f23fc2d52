/*
 * StoreCareer passes each career event on to the CareerFiles functions over its data folder, and
 * passes its fixed year to every season start. playCareer plays seasons in turn through one
 * StoreCareer. It adds green retries from every season, but counts seasons and final results only
 * for archived ones, and stops at the first season that is stuck or unarchived.
 */
#include "season/CareerSeasons.h"

#include "season/CareerFiles.h"
#include "store/Career.h"

namespace kestamo::season {

void StoreCareer::seasonStart() { season::seasonStart(store_, year_); }
void StoreCareer::positionSpend() { store::positionSpend(store_); }
void StoreCareer::titleRecord(const std::vector<std::string>& lines) { season::titleRecord(store_, lines); }
void StoreCareer::seasonArchive() { season::seasonArchive(store_); }

CareerTally playCareer(store::DataStore& store, int seasons, std::optional<int> currentYear, Random& rng,
                       const GreenMatch& green, const std::function<void(const PersonSeason&)>& each)
{
    StoreCareer career(store, currentYear);
    CareerTally tally;
    for (int n = 0; n < seasons; ++n) {
        const PersonSeason season = playPersonSeason(rng, green, career);
        // Retries are added before the stop check, so a season that stops still counts its
        // retries.
        tally.greenRetries += season.greenRetries;
        if (each)
            each(season);
        // Only archived seasons count, so the tally always matches the history.
        if (season.log.stuck || !season.archived) {
            tally.stuck = true;
            break;
        }
        ++tally.seasons;
        for (const PersonFinal& f : season.finals)
            ++(f.won ? tally.titles : tally.runnersUp)[static_cast<std::size_t>(f.level)];
    }
    return tally;
}

}  // namespace kestamo::season
