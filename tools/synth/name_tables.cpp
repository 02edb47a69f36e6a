/*
 * Holds the constant word lists that synthetic people are built from and hands them out as
 * read-only views. The lists of given names, surnames and places are grouped by language into one
 * row per tradition, so a caller that stays within a row gets names and home places that fit
 * together. Titles stand apart and belong to no tradition. Nothing is built or copied at run time:
 * the spans point into constants that last as long as the program. Entry order and list lengths
 * matter to a caller that picks by seeded index, because a changed list can turn the same seed
 * into different people.
 */
#include "synth/name_tables.hpp"

namespace talverine::synth {
namespace {

// Accented letters as PC character set bytes, in octal so that a following
// letter is never taken into the escape: \202 e acute, \212 e grave,
// \201 u umlaut, \224 o umlaut, \204 a umlaut, \244 n tilde, \207 c cedilla,
// \240 a acute, \241 i acute, \242 o acute, \243 u acute, \341 sharp s,
// \220 E acute, \223 o circumflex, \210 e circumflex, \211 e umlaut,
// \213 i umlaut, \214 i circumflex.

constexpr std::string_view kEnglishMale[] = {
    "John", "William", "James", "George", "Thomas", "Charles", "Henry", "Robert",
    "Joseph", "Edward", "Samuel", "David", "Richard", "Benjamin", "Daniel", "Jonathan",
    "Nathaniel", "Walter", "Arthur", "Frank", "Harold", "Albert", "Frederick", "Ernest",
    "Raymond", "Howard", "Eugene", "Ralph", "Lawrence", "Kenneth", "Donald", "Ronald",
    "Gary", "Michael", "Mark", "Steven", "Brian", "Kevin", "Jason", "Matthew",
    "Andrew", "Joshua", "Tyler", "Ethan", "Noah", "Liam", "Caleb", "Isaac",
    "Elijah", "Silas", "Amos", "Josiah", "Ezra", "Hiram", "Levi", "Abner",
    "Jedediah", "Obadiah", "Reuben", "Moses", "Wendell", "Clarence", "Virgil", "Homer",
};
// Inserting even one name can shift picks all over the list. With 64 entries a raw value of 130
// taken modulo the length gives index 2, "Sarah"; with 65 entries it gives index 0, "Mary".
constexpr std::string_view kEnglishFemale[] = {
    "Mary", "Elizabeth", "Sarah", "Anna", "Margaret", "Martha", "Abigail", "Hannah",
    "Susannah", "Rebecca", "Lydia", "Ruth", "Esther", "Catherine", "Jane", "Emily",
    "Harriet", "Clara", "Alice", "Florence", "Edith", "Mildred", "Dorothy", "Helen",
    "Frances", "Evelyn", "Virginia", "Betty", "Shirley", "Barbara", "Patricia", "Linda",
    "Carol", "Susan", "Karen", "Nancy", "Deborah", "Jennifer", "Jessica", "Ashley",
    "Emma", "Olivia", "Madison", "Chloe", "Grace", "Lucy", "Mercy", "Prudence",
    "Temperance", "Charity", "Lavinia", "Matilda", "Eliza", "Louisa", "Ida", "Bertha",
    "Mabel", "Opal", "Hazel", "Pearl", "Irene", "Gladys", "Myrtle", "Josephine",
};
constexpr std::string_view kEnglishSurnames[] = {
    "Ashford", "Whitcombe", "Pemberton", "Hollis", "Carrow", "Blakemore", "Thornbury",
    "Wexley", "Marlow", "Hadley", "Radcliffe", "Fenwick", "Aldridge", "Crowther",
    "Danforth", "Easterly", "Fairbanks", "Gillingham", "Hawthorne", "Ingersoll",
    "Kimball", "Lockridge", "Merriweather", "Northcott", "Oakley", "Prescott", "Quimby",
    "Rutledge", "Stanhope", "Tolliver", "Underhill", "Vance", "Wainwright", "Yardley",
    "Bramwell", "Cotterill", "Draycott", "Elsworth", "Garside", "Haworth", "Kettering",
    "Langstaff", "Millbrook", "Nettleton", "Overbury", "Pickering", "Rowntree", "Sedgwick",
};
// The last slot is not always the country: the English towns have "England" in the third slot,
// where the other rows have a state. Code that needs the country must allow for both shapes.
constexpr PlaceRow kEnglishPlaces[] = {
    {"Salem", "Essex", "Massachusetts", "USA"},
    {"Ipswich", "Essex", "Massachusetts", "USA"},
    {"Hartford", "Hartford", "Connecticut", "USA"},
    {"Concord", "Merrimack", "New Hampshire", "USA"},
    {"Lancaster", "Lancaster", "Pennsylvania", "USA"},
    {"Dayton", "Montgomery", "Ohio", "USA"},
    {"Springfield", "Sangamon", "Illinois", "USA"},
    {"Des Moines", "Polk", "Iowa", "USA"},
    {"Boulder", "Boulder", "Colorado", "USA"},
    {"Portland", "Multnomah", "Oregon", "USA"},
    {"Sacramento", "Sacramento", "California", "USA"},
    {"Bath", "Somerset", "England", ""},
    {"Dorchester", "Dorset", "England", ""},
    {"Norwich", "Norfolk", "England", ""},
};

// Lengths are in bytes, and each accented letter is one byte, so "Andr\202" has length 5. In UTF-8
// it would take 6.
constexpr std::string_view kFrenchMale[] = {
    "Jean", "Pierre", "Louis", "Fran\207ois", "Jacques", "\220tienne", "Andr\202", "Ren\202",
    "Honor\202", "Fr\202d\202ric", "Beno\214t", "J\202r\223me", "Gaston", "Lucien", "Marcel",
    "Th\202odore", "Aim\202", "No\211l", "Jo\211l", "Philippe", "Antoine", "Michel",
};
constexpr std::string_view kFrenchFemale[] = {
    "Marie", "Jeanne", "H\202l\212ne", "Genevi\212ve", "\220lise", "C\202cile", "Th\202r\212se",
    "Am\202lie", "B\202atrice", "Madeleine", "Louise", "Marguerite", "Fran\207oise", "Agn\212s",
    "C\202leste", "Zo\202", "Ana\213s", "\220lo\213se", "Sophie", "Claire",
};
// List lengths differ even within a tradition: 22 male names here against 20 surnames. An index
// drawn for one list must not be reused for another.
constexpr std::string_view kFrenchSurnames[] = {
    "Lef\212vre", "B\202rard", "Dupr\202", "Thibault", "Marchand", "Girard", "Rousseau",
    "Fontaine", "Chevalier", "L\202v\210que", "Mercier", "Delacroix", "Beaumont", "Garnier",
    "Perrin", "M\202nard", "C\223t\202", "Gagn\202", "B\202langer", "Th\202riault",
};
// "Qu\202bec" shows why the escapes are octal. An octal escape ends after three digits, but b, e
// and c are all hex digits, so a hex spelling would run on as \x82bec and not fit in a char.
constexpr PlaceRow kFrenchPlaces[] = {
    {"Rouen", "Seine-Maritime", "Normandie", "France"},
    {"Saint-Malo", "Ille-et-Vilaine", "Bretagne", "France"},
    {"Lyon", "Rh\223ne", "Lyonnais", "France"},
    {"Qu\202bec", "Qu\202bec", "Qu\202bec", "Canada"},
    {"Trois-Rivi\212res", "Mauricie", "Qu\202bec", "Canada"},
    {"New Orleans", "Orleans", "Louisiana", "USA"},
    {"Lafayette", "Lafayette", "Louisiana", "USA"},
};

constexpr std::string_view kGermanMale[] = {
    "Johann", "Friedrich", "Heinrich", "Wilhelm", "Karl", "J\201rgen", "G\201nther", "Ludwig",
    "Otto", "Ernst", "Hermann", "Konrad", "Matth\204us", "J\224rg", "Dieter", "Klaus",
    "Uwe", "G\224tz", "R\201diger", "Lukas",
};
// Where plain char is signed, these bytes are negative: \204 is 132 and reads as -124. Cast to
// unsigned char before using one as a table index or passing it to a <cctype> function.
constexpr std::string_view kGermanFemale[] = {
    "Anna", "Margarethe", "Katharina", "Elisabeth", "Gertrud", "Hildegard", "Jutta",
    "Ursula", "K\204the", "Brigitte", "Liesel", "Gisela", "Sophie", "D\224rte", "B\204rbel",
    "Gudrun", "Renate", "Lena", "Frieda", "Hedwig",
};
// The bytes are not Latin-1. \341 is 225, sharp s here but a acute in Latin-1, so "Wei\341"
// decoded the wrong way ends in an accented a.
constexpr std::string_view kGermanSurnames[] = {
    "M\201ller", "Schr\224der", "Wei\341", "K\224hler", "B\204cker", "Vogt", "Hoffmann",
    "Kr\201ger", "Fischer", "Zimmermann", "Sch\204fer", "Lehmann", "J\204ger", "Brandt",
    "Gr\224\341ler", "H\201bner", "Kessler", "Engel", "Wolff", "Dre\341ler",
};
// "Schleswig-Holst." is abbreviated to 16 bytes and is still the longest place part in these
// tables.
constexpr PlaceRow kGermanPlaces[] = {
    {"M\201nchen", "Oberbayern", "Bayern", "Deutschland"},
    {"N\201rnberg", "Mittelfranken", "Bayern", "Deutschland"},
    {"K\224ln", "K\224ln", "Rheinland", "Preu\341en"},
    {"L\201beck", "Holstein", "Schleswig-Holst.", "Deutschland"},
    {"New Braunfels", "Comal", "Texas", "USA"},
    {"Hermann", "Gasconade", "Missouri", "USA"},
    {"Frankenmuth", "Saginaw", "Michigan", "USA"},
};

// "Alvaro" has no accent, as the letters listed at the top include no capital A acute.
constexpr std::string_view kSpanishMale[] = {
    "Jos\202", "Juan", "Miguel", "Ram\242n", "Tom\240s", "Andr\202s", "Luis", "Carlos",
    "Jes\243s", "Joaqu\241n", "Rafael", "Fernando", "Diego", "Alvaro", "Mart\241n",
    "Sebasti\240n", "Nicol\240s", "Agust\241n", "I\244igo", "Ignacio",
};
constexpr std::string_view kSpanishFemale[] = {
    "Mar\241a", "In\202s", "Luc\241a", "Carmen", "Dolores", "Pilar", "Rosario", "Bego\244a",
    "Mercedes", "Concepci\242n", "Ramona", "Isabel", "Elena", "Sof\241a", "Teresa", "Nuria",
    "Beatriz", "Josefina", "M\242nica", "Paloma",
};
// Two escapes may stand side by side: in "N\243\244ez" the first ends at its third digit, giving
// five bytes in all.
constexpr std::string_view kSpanishSurnames[] = {
    "Mu\244oz", "Pe\244a", "N\243\244ez", "Garc\241a", "Fern\240ndez", "Ib\240\244ez", "Ortega",
    "Romero", "Castillo", "Morales", "Serrano", "Delgado", "V\240zquez", "Jim\202nez",
    "Guti\202rrez", "Herrera", "Navarro", "Dom\241nguez", "Salcedo", "Villanueva",
};
constexpr PlaceRow kSpanishPlaces[] = {
    {"Sevilla", "Sevilla", "Andaluc\241a", "Espa\244a"},
    {"C\242rdoba", "C\242rdoba", "Andaluc\241a", "Espa\244a"},
    {"Le\242n", "Le\242n", "Castilla y Le\242n", "Espa\244a"},
    {"San Antonio", "Bexar", "Texas", "USA"},
    {"Santa Fe", "Santa Fe", "New Mexico", "USA"},
    {"Tucson", "Pima", "Arizona", "USA"},
};

// Fields are filled by position, and the name lists share one type, so swapping the male and
// female lists would still compile. Each span takes its length from its array, so a list can grow
// without a count to update here.
constexpr Tradition kTraditions[] = {
    {"Anglo-American", kEnglishMale, kEnglishFemale, kEnglishSurnames, kEnglishPlaces},
    {"French", kFrenchMale, kFrenchFemale, kFrenchSurnames, kFrenchPlaces},
    {"German", kGermanMale, kGermanFemale, kGermanSurnames, kGermanPlaces},
    {"Spanish", kSpanishMale, kSpanishFemale, kSpanishSurnames, kSpanishPlaces},
};

// Some of these go before a name ("Rev.", "Capt.") and others after it ("Jr.", "III"). Nothing in
// the list marks which is which.
constexpr std::string_view kTitles[] = {"Jr.", "Sr.", "Rev.", "Dr.", "Capt.", "III", "Col."};

}  // namespace

// The caller gets a view, not a copy, and may keep it for the life of the program.
std::span<const Tradition> traditions() { return kTraditions; }

// Valid indexes run from 0 to size() - 1, now 0 to 6; take the bound from the span so that added
// titles are reached.
std::span<const std::string_view> titles() { return kTitles; }

}  // namespace talverine::synth
