// Texts between code page 850, the engine's, and UTF-8, the ODBC drivers': the code point of
// each of the page's 256 bytes, and the conversions both ways. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The code point of a byte of code page 850 (0x00-0x7F are ASCII and the controls).
std::uint32_t DqdbCodePointOf850(unsigned char byte);

// UTF-8 to code page 850: a character the page lacks, and each byte of a broken sequence,
// becomes '?'.
std::string Dqdb850FromUtf8(const char* text, std::size_t len);
// The same into out (its storage reused).
void Dqdb850FromUtf8(const char* text, std::size_t len, std::string& out);
// True when every byte is below 0x80: the text is the same in UTF-8 and on the page.
bool DqdbIsAscii(const char* text, std::size_t len);
std::string DqdbUtf8From850(const char* text, std::size_t len);
