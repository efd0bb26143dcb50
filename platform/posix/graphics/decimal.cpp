#include "decimal.h"

void appendDecimal(Text& out, uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) appendByte(out, digits[--count]);
}
