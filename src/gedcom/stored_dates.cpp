/*
 * Translates between packed PAF dates and GEDCOM date text, in both directions. A date that
 * GEDCOM's grammar can express is written plainly; any other is spelled out as a phrase, beside as
 * much of the date as can still be said. On the way back, phraseIn takes the phrase out of a
 * bracketed value and storedDateOf parses it into a packed date. The wording in phraseOf and the
 * parser in storedDateOf must therefore change together.
 */
#include "gedcom/stored_dates.hpp"

#include <array>
#include <charconv>
#include <vector>

#include "platform/ascii.hpp"

namespace talverine::gedcom {

namespace {

using paf::DateModifier;

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::string_view kSeeNote = "SEE NOTE";

struct Parts {
    int year = 0, monthCode = 0, day = 0;
    DateModifier modifier = DateModifier::Plain;
};

Parts partsOf(const paf::PafDate& date) {
    const paf::DateParts decoded = paf::decodeDate(date);
    // The month is kept as its raw code, since codes above 12 have to survive into the phrase.
    return {decoded.year, paf::monthCodeOf(date), decoded.day, paf::modifierOf(date)};
}

// A day and month without a year may be any day the month ever has.
int longestMonth(int year, int month) { return year > 0 ? paf::daysInMonth(year, month) : month == 2 ? 29 : paf::daysInMonth(1, month); }

// A year, a month of twelve or none, and a day the month has or none.
bool sayable(const Parts& p) {
    // A missing year alone makes a date unsayable, so "5 MAR" goes out as a phrase.
    if (p.year == 0 || p.monthCode > 12) return false;
    if (p.day == 0) return true;
    return p.monthCode > 0 && p.day <= longestMonth(p.year, p.monthCode);
}

std::string_view modifierWord(DateModifier modifier) {
    switch (modifier) {
        case DateModifier::Before: return "BEF ";
        case DateModifier::About: return "ABT ";
        case DateModifier::After: return "AFT ";
        case DateModifier::Plain: break;
    }
    return {};
}

std::string number(int value) { return std::to_string(value); }

std::string monthWord(int code) {
    if (code >= 1 && code <= 12) return std::string(kMonths[static_cast<std::size_t>(code - 1)]);
    if (code == paf::kSeeNoteMonth) return std::string(kSeeNote);
    return "month " + number(code);
}

// Day, month and year as GEDCOM writes a date, the parts not given left out.
std::string dateWords(int year, int monthCode, int day) {
    std::string text;
    if (day > 0) text += number(day) + ' ';
    if (monthCode > 0) text += monthWord(monthCode) + ' ';
    return text + number(year);
}

std::string phraseOf(const Parts& p) {
    std::string text(modifierWord(p.modifier));
    if (p.monthCode == 0) {
        // The day is above zero here: with no month and no day, a date is either empty or a plain
        // year, and gedcomDate has returned before this.
        text += "day " + number(p.day) + ", month unknown";
        if (p.year > 0) text += ", " + number(p.year);
        return text;
    }
    if (p.day > 0) text += number(p.day) + ' ';
    text += monthWord(p.monthCode);
    if (p.year > 0) text += ' ' + number(p.year);
    return text;
}

std::optional<int> numberIn(std::string_view word, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be digits, so "12TH" is refused although parsing stops there without an
    // error.
    if (error != std::errc{} || end != word.data() + word.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

GedcomDate gedcomDate(const paf::PafDate& date, GedcomVersion version) {
    const Parts p = partsOf(date);
    if (p.year == 0 && p.monthCode == 0 && p.day == 0) return {};
    if (sayable(p)) return {std::string(modifierWord(p.modifier)) + dateWords(p.year, p.monthCode, p.day), {}};

    const std::string phrase = phraseOf(p);
    // What GEDCOM can say of the date: its year, and its month when it is one.
    const std::string said = p.year > 0 ? dateWords(p.year, p.monthCode <= 12 ? p.monthCode : 0, 0) : std::string();
    // 30 February 1850 with Before gives the value "BEF FEB 1850" and the phrase "BEF 30 FEB
    // 1850". Without a year the value stays empty, with no modifier standing alone.
    if (version == GedcomVersion::V70)
        return {said.empty() ? said : std::string(modifierWord(p.modifier)) + said, phrase};
    if (said.empty()) return {"(" + phrase + ")", {}};
    // The same date becomes "INT FEB 1850 (BEF 30 FEB 1850)": the modifier appears only inside the
    // brackets.
    return {"INT " + said + " (" + phrase + ")", {}};
}

std::optional<paf::PafDate> storedDateOf(std::string_view phrase, const paf::PafDate& said) {
    if (phrase.empty()) return std::nullopt;
    // Commas separate words as blanks do, so "day 12, month unknown, 1850" can be matched word by
    // word.
    const std::vector<std::string> words = platform::upperCasedWords(phrase, " \t,");
    std::size_t i = 0;
    const auto next = [&](std::string_view word) {
        if (i < words.size() && words[i] == word) {
            ++i;
            return true;
        }
        return false;
    };
    Parts p;
    if (next("BEF")) {
        p.modifier = DateModifier::Before;
    } else if (next("ABT")) {
        p.modifier = DateModifier::About;
    } else if (next("AFT")) {
        p.modifier = DateModifier::After;
    }
    if (next("DAY")) {
        const auto day = i < words.size() ? numberIn(words[i++], 1, 31) : std::nullopt;
        if (!day || !next("MONTH") || !next("UNKNOWN")) return std::nullopt;
        p.day = *day;
    } else {
        // Month names and the other keywords expected here have at least three letters, so a
        // shorter word can only be a day.
        if (i < words.size() && words[i].size() <= 2) {
            const auto day = numberIn(words[i], 1, 31);
            if (!day) return std::nullopt;
            p.day = *day;
            ++i;
        }
        if (i >= words.size()) return std::nullopt;
        for (std::size_t m = 0; m < kMonths.size() && p.monthCode == 0; ++m) {
            if (next(kMonths[m])) p.monthCode = static_cast<int>(m + 1);
        }
        if (p.monthCode == 0) {
            if (next("SEE")) {
                if (!next("NOTE")) return std::nullopt;
                p.monthCode = paf::kSeeNoteMonth;
            } else if (next("MONTH")) {
                const auto code = i < words.size() ? numberIn(words[i++], 1, 31) : std::nullopt;
                if (!code) return std::nullopt;
                p.monthCode = *code;
            } else {
                return std::nullopt;
            }
        }
    }
    if (i < words.size()) {
        const auto year = numberIn(words[i++], 1, 4095);
        if (!year) return std::nullopt;
        p.year = *year;
    }
    if (i != words.size()) return std::nullopt;
    // A phrase without a year borrows the one from the date value beside it.
    if (p.year == 0) p.year = paf::decodeDate(said).year;
    // Only dates that gedcomDate would put into a phrase are restored. "5 MAR 1850" is refused,
    // and so is "5 MAR" once a year has been borrowed.
    if (sayable(p)) return std::nullopt;
    return paf::packDate(p.year, p.monthCode, p.day, p.modifier);
}

std::string_view phraseIn(std::string_view dateValue) {
    while (!dateValue.empty() && (dateValue.back() == ' ' || dateValue.back() == '\t')) dateValue.remove_suffix(1);
    if (!dateValue.ends_with(')')) return {};
    const std::size_t open = dateValue.rfind('(');
    if (open == std::string_view::npos) return {};
    // The length leaves out both brackets: "(5 MAR)" has 7 characters with the bracket at 0, so 5
    // are taken. The result is a view into the caller's text and must not outlive it.
    return dateValue.substr(open + 1, dateValue.size() - open - 2);
}

}  // namespace talverine::gedcom
