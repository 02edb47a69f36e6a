/*
 * Parses iCalendar text with libical and flattens its events into dated occurrences. expandIcs
 * gathers the VEVENTs of the parsed tree and goes over them twice: first those with a
 * RECURRENCE-ID, noting which date of which UID they replace, then the others, whose instances are
 * dropped where such a note exists. The passes must keep that order, since an override may stand
 * after its master in the text. Event pointers are borrowed from the parsed calendar and hold only
 * while it lives.
 */
#include "support/ics_expansion.hpp"

#include <libical/ical.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

namespace talverine::testing {
namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The iterator keeps its own state beside the calendar, so it is freed separately, on early exits
// from the loop too.
struct IteratorFree {
    void operator()(icalrecur_iterator* it) const { icalrecur_iterator_free(it); }
};
using Iterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

using Date = std::tuple<int, int, int>;

// Drops the time and zone without converting: 20270310T233000Z becomes {2027, 3, 10}.
Date dateOf(const icaltimetype& t) { return {t.year, t.month, t.day}; }

struct Span {
    Date from;
    Date to;
    // Tuples compare by year, then month, then day, so this is calendar order; both ends belong to
    // the span.
    bool holds(const Date& d) const { return from <= d && d <= to; }
};

// libical gives null for a property the event lacks, and a std::string must not be built from
// null.
std::string textOf(const char* text) { return text != nullptr ? text : ""; }

template <typename Visit>
void forEachProperty(icalcomponent* c, icalproperty_kind kind, Visit visit) {
    // libical keeps the walk's position inside the component, so visit must not start another
    // property walk on the same one.
    for (icalproperty* p = icalcomponent_get_first_property(c, kind); p != nullptr;
         p = icalcomponent_get_next_property(c, kind))
        visit(p);
}

// Every VEVENT, whether the text is a calendar, several, or one event.
void collectEvents(icalcomponent* c, std::vector<icalcomponent*>& events) {
    if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
        events.push_back(c);
        // Stops here, as an event's children are its alarms, not further events.
        return;
    }
    for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child != nullptr;
         child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        collectEvents(child, events);
}

std::vector<std::string> alarmTriggers(icalcomponent* event) {
    std::vector<std::string> triggers;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm != nullptr;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT))
        forEachProperty(alarm, ICAL_TRIGGER_PROPERTY,
                        [&](icalproperty* p) { triggers.push_back(textOf(icalproperty_get_value_as_string(p))); });
    return triggers;
}

// The dates of a master's own instances up to the end of the span: its
// start, what its rules make of it, its extra dates, less its exceptions.
std::set<Date> instances(icalcomponent* master, const Span& span) {
    std::set<Date> dates;
    const icaltimetype start = icalcomponent_get_dtstart(master);
    // Rules need a start to count from, so an event without one yields nothing, whatever its
    // RDATEs.
    if (icaltime_is_null_time(start)) return dates;
    dates.insert(dateOf(start));
    forEachProperty(master, ICAL_RRULE_PROPERTY, [&](icalproperty* p) {
        // Iterates from DTSTART rather than from the span, so that COUNT and INTERVAL count from
        // the true beginning.
        const Iterator it(icalrecur_iterator_new(icalproperty_get_rrule(p), start));
        // A rule libical rejects adds nothing, as in a client built on it.
        if (!it) return;
        for (icaltimetype t = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it.get())) {
            // A rule without COUNT or UNTIL has no end of its own; dates come in ascending order,
            // so nothing after this one can fit.
            if (dateOf(t) > span.to) break;
            dates.insert(dateOf(t));
        }
    });
    forEachProperty(master, ICAL_RDATE_PROPERTY, [&](icalproperty* p) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        // An RDATE holds either a time or a period; with a period the time is null and its start
        // counts.
        dates.insert(dateOf(icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time));
    });
    // Runs last, so an exception also removes a DTSTART or an RDATE.
    forEachProperty(master, ICAL_EXDATE_PROPERTY, [&](icalproperty* p) { dates.erase(dateOf(icalproperty_get_exdate(p))); });
    return dates;
}

Occurrence occurrence(icalcomponent* event, const Date& on) {
    return {textOf(icalcomponent_get_uid(event)), std::get<0>(on), std::get<1>(on), std::get<2>(on),
            textOf(icalcomponent_get_summary(event)), alarmTriggers(event)};
}

}  // namespace

std::vector<Occurrence> expandIcs(std::string_view text, int fromYear, int toYear) {
    // The parser needs a terminating null, which a string_view does not promise.
    const std::string ownText(text);
    const Component calendar(icalparser_parse_string(ownText.c_str()));
    if (!calendar) throw std::runtime_error("libical reads no calendar in the text");
    std::vector<icalcomponent*> events;
    collectEvents(calendar.get(), events);

    const Span span{{fromYear, 1, 1}, {toYear, 12, 31}};
    std::vector<Occurrence> shown;
    std::map<std::string, std::set<Date>> overridden;
    for (icalcomponent* e : events) {
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) == nullptr) continue;
        // Noted before the span is checked: an override moved out of the span still removes the
        // instance it names.
        overridden[textOf(icalcomponent_get_uid(e))].insert(dateOf(icalcomponent_get_recurrenceid(e)));
        const Date on = dateOf(icalcomponent_get_dtstart(e));
        if (span.holds(on)) shown.push_back(occurrence(e, on));
    }
    for (icalcomponent* e : events) {
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) != nullptr) continue;
        const auto replaced = overridden.find(textOf(icalcomponent_get_uid(e)));
        for (const Date& on : instances(e, span)) {
            if (!span.holds(on)) continue;
            if (replaced != overridden.end() && replaced->second.contains(on)) continue;
            shown.push_back(occurrence(e, on));
        }
    }
    std::sort(shown.begin(), shown.end(), [](const Occurrence& a, const Occurrence& b) {
        return std::tie(a.year, a.month, a.day, a.summary, a.uid) < std::tie(b.year, b.month, b.day, b.summary, b.uid);
    });
    return shown;
}

}  // namespace talverine::testing
