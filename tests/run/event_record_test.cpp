/*
 * Pins the byte layout of an encoded event record against a hand-written image, then decodes the
 * same bytes and checks four fields for the round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/event_record.hpp"

namespace talverine::run {
namespace {

TEST(EventRecord, IsEightLittleEndianNumbersAndTheIdBytes) {
    EventRecord record;
    // 9291950 is 0x8DC8AE, so low byte first it becomes AE C8 8D 00.
    record.eventKey = 9291950;
    record.number = 0x1234;
    record.given1 = -1;
    record.given2 = 2;
    record.given3 = 3;
    record.surname = 0x7FFF;
    record.title = 5;
    record.sexOrMarriedSurname = 1;
    record.idNumber = {'A', '1', '2', ' ', ' ', ' ', ' ', ' ', ' ', '\xFF'};
    const EventBytes bytes = encodeEvent(record);
    // The explicit length 4 keeps the zero bytes, where a plain literal would end at its first
    // NUL. The pieces total 8 * 4 + 10 = 42 bytes.
    const std::string expected =
        std::string("\xAE\xC8\x8D\x00", 4) + std::string("\x34\x12\x00\x00", 4) + "\xFF\xFF\xFF\xFF" +
        std::string("\x02\x00\x00\x00", 4) + std::string("\x03\x00\x00\x00", 4) +
        std::string("\xFF\x7F\x00\x00", 4) + std::string("\x05\x00\x00\x00", 4) +
        std::string("\x01\x00\x00\x00", 4) + "A12      \xFF";
    ASSERT_EQ(expected.size(), kEventRecordSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), expected);

    const EventRecord back = decodeEvent(bytes);
    EXPECT_EQ(back.eventKey, record.eventKey);
    EXPECT_EQ(back.given1, -1);
    EXPECT_EQ(back.surname, 0x7FFF);
    EXPECT_EQ(back.idNumber, record.idNumber);
}

}  // namespace
}  // namespace talverine::run
