/* The floor a whole run is measured against: the least work a report of a
 * PAF 2 database can take. It reads the three files whole, decodes the
 * event dates, sorts the keys with qsort and writes one line per event.
 *
 *   floor births|marriages|menus DATA-FOLDER OUTPUT
 *   floor start
 *
 * births and marriages write the report lines; menus writes the birthday
 * report and then one index line per event, as a run with its index does;
 * start ends at once, the cost of starting a C program.
 */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kIndividualSize = 92, kMarriageSize = 28, kNameSize = 21, kHeaderSize = 21 };
enum { kBirthAt = 11, kMarriageAt = 6 };

struct Bytes {
    unsigned char* data;
    size_t size;
};

/* An event carries the name numbers its lines show, taken while the file
 * is read front to back. */
struct Event {
    int32_t key;
    int32_t number;
    int32_t surname;
    int32_t given;
};

static struct Bytes readWhole(const char* folder, const char* name) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    struct Bytes bytes = {NULL, 0};
    FILE* in = fopen(path, "rb");
    if (in == NULL) {
        perror(path);
        exit(1);
    }
    fseek(in, 0, SEEK_END);
    bytes.size = (size_t)ftell(in);
    fseek(in, 0, SEEK_SET);
    bytes.data = malloc(bytes.size + 1);
    if (bytes.data == NULL || fread(bytes.data, 1, bytes.size, in) != bytes.size) {
        perror(path);
        exit(1);
    }
    fclose(in);
    return bytes;
}

static int number16(const unsigned char* at) { return (int16_t)(uint16_t)(at[0] | at[1] << 8); }

/* The header's highest record number: a 10-character field after byte 1. */
static int highestOf(const struct Bytes* file, size_t recordSize) {
    char field[11] = {0};
    if (file->size >= kHeaderSize) memcpy(field, file->data + 1, 10);
    int highest = atoi(field);
    const int held = (int)(file->size / recordSize) - 1;
    return highest < held ? highest : held;
}

/* month x 1000000 + day x 10000 + year, or 0 without a month and a day. */
static int32_t eventKey(const unsigned char* date) {
    const int year = date[0] * 16 + (date[1] >> 4);
    const int month = (date[1] & 0x0F) * 2 + (date[2] >> 7);
    const int day = (date[2] >> 2) & 0x1F;
    if (month == 0 || month > 12 || day == 0) return 0;
    return month * 1000000 + day * 10000 + year;
}

static int byKey(const void* a, const void* b) {
    const int32_t x = ((const struct Event*)a)->key, y = ((const struct Event*)b)->key;
    return (x > y) - (x < y);
}

static const char* nameText(const struct Bytes* names, int number) {
    static const char none[] = "";
    const size_t at = (size_t)number * kNameSize + 2;
    if (number <= 0 || at + kNameSize - 2 > names->size) return none;
    return (const char*)names->data + at;
}

static const char* const kMonths[] = {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "start") == 0) return 0;
    if (argc != 4) {
        fprintf(stderr, "usage: floor births|marriages|menus DATA-FOLDER OUTPUT | start\n");
        return 2;
    }
    const int marriages = strcmp(argv[1], "marriages") == 0;
    const int withIndex = strcmp(argv[1], "menus") == 0;
    struct Bytes indiv = readWhole(argv[2], "INDIV2.DAT");
    struct Bytes marr = readWhole(argv[2], "MARR2.DAT");
    struct Bytes names = readWhole(argv[2], "NAME2.DAT");
    /* Names end at a zero byte; the last one of the file gets one. */
    names.data[names.size] = 0;

    const struct Bytes* file = marriages ? &marr : &indiv;
    const size_t size = marriages ? kMarriageSize : kIndividualSize;
    const size_t dateAt = marriages ? kMarriageAt : kBirthAt;
    const int highest = highestOf(file, size);
    struct Event* events = malloc(sizeof *events * (size_t)(highest > 0 ? highest : 1));
    size_t count = 0;
    for (int n = 1; n <= highest; ++n) {
        const int32_t key = eventKey(file->data + (size_t)n * size + dateAt);
        if (key == 0) continue;
        const unsigned char* record = file->data + (size_t)n * size;
        events[count].key = key;
        events[count].number = n;
        events[count].surname = marriages ? 0 : number16(record);
        events[count].given = marriages ? 0 : number16(record + 2);
        ++count;
    }
    qsort(events, count, sizeof *events, byKey);

    FILE* out = fopen(argv[3], "wb");
    if (out == NULL) {
        perror(argv[3]);
        return 1;
    }
    static char buffer[1 << 16];
    setvbuf(out, buffer, _IOFBF, sizeof buffer);
    for (size_t i = 0; i < count; ++i) {
        const int32_t key = events[i].key;
        const char* name = nameText(&names, events[i].surname);
        fprintf(out, "%2d %s %4d %5d %s\r\n", key / 10000 % 100, kMonths[key / 1000000], key % 10000,
                events[i].number, name);
    }
    if (withIndex) {
        for (size_t i = 0; i < count; ++i) {
            const int32_t key = events[i].key;
            fprintf(out, "%s, %s (%d) - %2d %s %4d\r\n", nameText(&names, events[i].surname),
                    nameText(&names, events[i].given), events[i].number, key / 10000 % 100,
                    kMonths[key / 1000000], key % 10000);
        }
    }
    if (fclose(out) != 0) {
        perror(argv[3]);
        return 1;
    }
    free(events);
    free(indiv.data);
    free(marr.data);
    free(names.data);
    return 0;
}
