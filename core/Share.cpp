/*
 * Carries values between linked components: it fills value records, converts them between integer,
 * real and text, sends them along links and reads them back. A Fire call packs a value and gives
 * it to EventDispatcher, which calls the linked method and then follows the tail link that method
 * may have set. A method gets its inputs through the Read functions, which try the linked point,
 * then the default, then the incoming record. Both dispatchers do nothing until EnableDispatch
 * runs. The start-up list and the cached screen resolution are further state shared by the whole
 * program.
 */
#include "Share.h"

#include <cfloat>
#include <cmath>
#include <vector>

// The number texts are defined on an extended format with a 64-bit
// significand; x86-64 long double is exactly that. Anything else would give
// other texts, so refuse to build instead.
static_assert(LDBL_MANT_DIG == 64, "long double must have a 64-bit significand (x87 extended)");

const char* const TagNames[TagCount] = {"NULL",   "Integer", "String", "Data",   "Combo",  "StrList", "Icon",    "Real",
                                        "Color",  "Script",  "Stream", "Bitmap", "Wave",   "Array",   "ComboEx", "Font",
                                        "Matrix", "Jpeg",    "Menu",   "Code",   "Object", "Type",    "Break"};

// ---------------------------------------------------------------- constructors

void MakeNull(TData& d) {
  // Only the tag tells which field counts, so StrValue may keep old text; the shared text is let
  // go so that this record no longer holds it.
  d.SharedStr.reset();
  d.Tag = data_null;
  d.TailLink = nullptr;
  d.Next = nullptr;
}

void MakeInteger(TData& d, int32_t n) {
  d.SharedStr.reset();
  d.Tag = data_int;
  d.IntValue = n;
  d.TailLink = nullptr;
  d.Next = nullptr;
}

void MakeString(TData& d, std::string s) {
  d.Tag = data_str;
  d.StrValue = std::move(s);
  d.SharedStr.reset();
  d.TailLink = nullptr;
  d.Next = nullptr;
}

// A null text makes an empty string, because StrValue is cleared and stands in when SharedStr is
// null.
void MakeSharedString(TData& d, std::shared_ptr<const std::string> text) {
  d.Tag = data_str;
  d.StrValue.clear();
  d.SharedStr = std::move(text);
  d.TailLink = nullptr;
  d.Next = nullptr;
}

// Afterwards StrValue holds a private copy that can be changed without touching the other holders
// of the shared text.
void OwnString(TData& d) {
  if (!d.SharedStr) return;
  d.StrValue = *d.SharedStr;
  d.SharedStr.reset();
}

void MakeReal(TData& d, double x) {
  d.SharedStr.reset();
  d.Tag = data_real;
  d.RealValue = x;
  d.TailLink = nullptr;
  d.Next = nullptr;
}

// The pointer travels as a number in IntValue, so a copy of the record refers to the same stream.
void MakeStream(TData& d, TStream* stream) {
  d.SharedStr.reset();
  d.Tag = data_stream;
  d.IntValue = reinterpret_cast<intptr_t>(stream);
  d.TailLink = nullptr;
  d.Next = nullptr;
}

void MakeArray(TData& d, TArrayRec* rec) {
  d.SharedStr.reset();
  d.Tag = data_array;
  d.IntValue = reinterpret_cast<intptr_t>(rec);
  d.TailLink = nullptr;
  d.Next = nullptr;
}

void CopyValue(TData& dst, const TData& src) {
  if (&dst != &src) dst = src;
  dst.TailLink = nullptr;
  dst.Next = nullptr;
}

TData IntegerValue(int32_t n) {
  TData d;
  MakeInteger(d, n);
  return d;
}

TData StringValue(std::string s) {
  TData d;
  MakeString(d, std::move(s));
  return d;
}

TData RealValue(double x) {
  TData d;
  MakeReal(d, x);
  return d;
}

// As the answer of a linked point, Break means "no answer" and sends the Read functions on to the
// default.
TData BreakValue() {
  TData d;
  d.Tag = data_break;
  return d;
}

// ---------------------------------------------------------------- number texts

std::string IntToText(int32_t n) {
  char buf[16];
  // The magnitude is taken in unsigned arithmetic because -2147483648 has no positive int32_t; its
  // ten digits and sign fit the buffer with room left.
  uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) *--p = '-';
  return std::string(p, buf + sizeof buf);
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12abc"
// gives 12, "-" and " 5" give 0. Overflow wraps modulo 2^32, so "4294967297" gives 1.
int32_t TextToInt(std::string_view s) {
  if (s.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    i = 1;
  }
  uint32_t n = 0;  // unsigned so that overflow wraps without undefined behaviour
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(s[i] - '0');
  if (negative) n = 0u - n;
  return static_cast<int32_t>(n);
}

namespace {

// 10^e by square-and-multiply in extended precision; the reciprocal for e < 0.
long double PowerOfTen(int32_t e) {
  // Widened before the negation, since the lowest int32_t cannot be negated in its own type.
  uint64_t k = e < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(e)) : static_cast<uint64_t>(e);
  long double result = 1.0L;
  long double base = 10.0L;
  // Each bit of k picks one square: for k = 13 (binary 1101) the result is 10 * 10^4 * 10^8. An
  // exponent too large for the format gives infinity, and its reciprocal 0.
  while (k != 0) {
    if (k & 1u) result *= base;
    base *= base;
    k >>= 1;
  }
  return e < 0 ? 1.0L / result : result;
}

}  // namespace

// Reads "2.5E1" as 2, then 2.5, then 25. A second point ends the number; characters with no
// meaning here are skipped, so "+5" gives 5 and "1 000" gives 1000.
double TextToReal(std::string_view s) {
  if (s.empty()) return 0.0;
  const bool negative = s[0] == '-';
  size_t i = negative ? 1 : 0;
  double r = 0.0;
  double f = 1.0;
  bool pointSeen = false;
  const long double tenth = 0.1L;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      if (pointSeen) break;
      pointSeen = true;
    } else if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      if (!pointSeen) {
        r = static_cast<double>(static_cast<long double>(r) * 10.0L + digit);
      } else {
        // Each step is computed in extended precision and rounded back to double. Keeping r or f
        // extended between steps would change the last bits of some results.
        f = static_cast<double>(static_cast<long double>(f) * tenth);
        r = static_cast<double>(static_cast<long double>(r) + digit * static_cast<long double>(f));
      }
    } else if (c == 'E' || c == 'e') {
      // TextToInt takes the sign as well; an E with no digits after it gives exponent 0, which
      // leaves r as it is.
      const int32_t e = TextToInt(s.substr(i + 1));
      r = static_cast<double>(static_cast<long double>(r) * PowerOfTen(e));
      break;
    }
  }
  return negative ? -r : r;
}

// Writes up to 15 significant digits without an exponent, however large or small the value. In the
// end e is the count of digits before the decimal point: 2.5 becomes the digits 250000000000000
// with e = 1, and 0.05 the digits 500000000000000 with e = -1.
std::string RealToText(double value) {
  if (value == 0.0 || std::isnan(value)) return "0";
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return negative ? "-Inf" : "Inf";

  long double x = std::fabs(static_cast<long double>(value));
  int e = 15;
  bool scaled = false;
  while (x < 5e12L) {
    x *= 10.0L;
    --e;
    scaled = true;
  }
  // A value scaled up can end above 1e13, as 2.5 does at 2.5e13. Dividing it again would only add
  // a rounding.
  if (!scaled) {
    while (x >= 1e13L) {
      x /= 10.0L;
      ++e;
    }
  }
  long double r;
  for (;;) {
    r = std::nearbyintl(x);
    // The test is on the rounded number, so a carry is counted: 99999999999999.99 rounds to 1e14,
    // which already has 15 digits. Testing x instead would scale once more and give 16 digits with
    // the wrong e.
    if (r < 1e14L) {
      x *= 10.0L;
      --e;
    } else {
      break;
    }
  }
  char digits[24];
  auto n = static_cast<unsigned long long>(r);
  int count = 0;
  char rev[24];
  while (n != 0) {
    rev[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  for (int k = 0; k < count; ++k) digits[k] = rev[count - 1 - k];
  const std::string_view d(digits, static_cast<size_t>(count));

  std::string text;
  if (negative) text.push_back('-');
  // Whole numbers return here, before the zero trimming below, which would turn 100000000000000
  // into 1.
  if (e >= count) {
    text.append(d);
    text.append(static_cast<size_t>(e - count), '0');
    return text;
  }
  if (e > 0) {
    text.append(d.substr(0, static_cast<size_t>(e)));
    text.push_back('.');
    text.append(d.substr(static_cast<size_t>(e)));
  } else {
    text.append("0.");
    text.append(static_cast<size_t>(-e), '0');
    text.append(d);
  }
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

int32_t RoundToInt32(double x) {
  if (std::isnan(x)) return 0;
  const long double r = std::nearbyintl(static_cast<long double>(x));
  // Outside the signed 64-bit range the x87 conversion gives the "integer
  // indefinite" 0x8000000000000000, whose low 32 bits are 0.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) return 0;
  const auto wide = static_cast<int64_t>(r);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

// ---------------------------------------------------------------- conversions

int32_t ValueToInteger(const TData& d) {
  switch (d.Tag) {
    case data_int: return static_cast<int32_t>(d.IntValue);
    // Text is cut at the point while a real is rounded: "12.7" gives 12, the real 12.7 gives 13.
    case data_str: return TextToInt(StringText(d));
    case data_real: return RoundToInt32(d.RealValue);
    default: return 0;
  }
}

std::string ValueToString(const TData& d) {
  switch (d.Tag) {
    case data_int: return IntToText(static_cast<int32_t>(d.IntValue));
    case data_str: return StringText(d);
    case data_real: return RealToText(d.RealValue);
    default: return {};
  }
}

double ValueToReal(const TData& d) {
  switch (d.Tag) {
    case data_int: return static_cast<double>(static_cast<int32_t>(d.IntValue));
    case data_str: return TextToReal(StringText(d));
    case data_real: return d.RealValue;
    default: return 0.0;
  }
}

// Like ValueToInteger, but -1 marks a value that names no index. TextToInt gives 0 for "abc" as
// well as for "0", so a zero counts only when the text starts with the digit 0; "abc" and "-0"
// both give -1.
int32_t ValueToIndex(const TData& d) {
  switch (d.Tag) {
    case data_int: return static_cast<int32_t>(d.IntValue);
    case data_real: return RoundToInt32(d.RealValue);
    case data_str: {
      const std::string& text = StringText(d);
      if (text.empty()) return -1;
      const int32_t n = TextToInt(text);
      if (n == 0 && text[0] != '0') return -1;
      return n;
    }
    default: return -1;
  }
}

// ---------------------------------------------------------------- dispatch

namespace {

// Leaves the record untouched. A linked point read while dispatch is off therefore answers Null,
// which reads as an empty text or 0, not as the default.
void IdleDispatch(const TPointLink&, TData&) {}

bool g_dispatchOn = false;

// Follows tail links in a loop, so a chain of components that end in a SetTail call does not
// deepen the stack. A method that leaves TailFlag unset ends the chain.
void RealEventDispatch(const TPointLink& first, TData& d) {
  const TPointLink* link = &first;
  while (link != nullptr && link->Assigned()) {
    link->Method(link->Target, d, link->Index);
    if ((d.Tag & TailFlag) == 0) return;
    if (!g_dispatchOn) {  // the main form closed inside this chain: nothing more runs
      d.Tag = static_cast<uint8_t>(d.Tag - TailFlag);
      return;
    }
    // The flag must be off before the next method runs, because the conversions compare the whole
    // tag and would take a flagged integer for an unknown type.
    d.Tag = static_cast<uint8_t>(d.Tag - TailFlag);
    link = d.TailLink;
  }
}

void RealReadDispatch(const TPointLink& link, TData& d) {
  if (link.Assigned()) link.Method(link.Target, d, link.Index);
}

}  // namespace

TDispatcher EventDispatcher = &IdleDispatch;
TDispatcher ReadDispatcher = &IdleDispatch;

void EnableDispatch() {
  EventDispatcher = &RealEventDispatch;
  ReadDispatcher = &RealReadDispatch;
  g_dispatchOn = true;
}

// Events fired from now on go nowhere, and a chain already running stops once its current method
// returns, since RealEventDispatch tests g_dispatchOn.
void DisableDispatch() {
  EventDispatcher = &IdleDispatch;
  ReadDispatcher = &IdleDispatch;
  g_dispatchOn = false;
}

bool DispatchEnabled() { return g_dispatchOn; }

void FireEvent(const TPointLink& link, TData& d) { EventDispatcher(link, d); }

// The receiver may consume or overwrite its record without changing the caller's. Next is kept, so
// the rest of a value chain still lies in the caller's records, which must live through the call.
void FireCopy(const TPointLink& link, const TData& d) {
  if (!link.Assigned()) return;
  TData copy = d;
  copy.TailLink = nullptr;
  EventDispatcher(link, copy);
}

void FireInteger(const TPointLink& link, int32_t n) {
  if (!link.Assigned()) return;
  TData d;
  MakeInteger(d, n);
  EventDispatcher(link, d);
}

void FireReal(const TPointLink& link, double x) {
  if (!link.Assigned()) return;
  TData d;
  MakeReal(d, x);
  EventDispatcher(link, d);
}

void FireString(const TPointLink& link, std::string s) {
  if (!link.Assigned()) return;
  TData d;
  MakeString(d, std::move(s));
  EventDispatcher(link, d);
}

void FireStream(const TPointLink& link, TStream* stream) {
  if (!link.Assigned()) return;
  TData d;
  MakeStream(d, stream);
  EventDispatcher(link, d);
}

void FireNull(const TPointLink& link) {
  if (!link.Assigned()) return;
  TData d;
  EventDispatcher(link, d);
}

// Asks the dispatcher to go on to link once the current method has returned. Only the address is
// kept, so the link must still exist then, and a second call before the return replaces the first.
void SetTail(TData& d, const TPointLink& link) {
  d.Tag = static_cast<uint8_t>(d.Tag | TailFlag);
  d.TailLink = &link;
}

void SetTailNull(TData& d, const TPointLink& link) {
  d.Tag = data_null | TailFlag;
  d.SharedStr.reset();
  d.TailLink = &link;
}

void SetTailValue(TData& d, const TPointLink& link, const TData& v) {
  if (&d != &v) d = v;
  d.Tag = static_cast<uint8_t>(d.Tag | TailFlag);
  d.TailLink = &link;
}

void SetTailString(TData& d, const TPointLink& link, std::string s) {
  d.Tag = data_str | TailFlag;
  d.StrValue = std::move(s);
  d.SharedStr.reset();
  d.Next = nullptr;
  d.TailLink = &link;
}

void SetTailSharedString(TData& d, const TPointLink& link, std::shared_ptr<const std::string> text) {
  MakeSharedString(d, std::move(text));
  // Set after MakeSharedString, which writes a plain tag and clears the tail link.
  d.Tag = data_str | TailFlag;
  d.TailLink = &link;
}

// ---------------------------------------------------------------- reading rules

void ConsumeData(TData& d) {
  // Drops the first value of a chain. With 5 followed by "a", d becomes "a"; one more call makes
  // it Null.
  if (d.Next != nullptr) {
    TData next = *d.Next;  // copy first: the chain may point back into d's storage
    d = std::move(next);
  } else {
    d.Tag = data_null;
  }
}

namespace {

// Asks a linked point; true when it gave an answer other than Break.
bool AskLinked(const TPointLink& link, TData& answer) {
  if (!link.Assigned()) return false;
  // A method that writes nothing thus answers Null. That counts as an answer and keeps the default
  // from being used.
  MakeNull(answer);
  ReadDispatcher(link, answer);
  return answer.Tag != data_break;
}

// The text of an answer, moved out where the answer owns it.
std::string TakeAnswerText(TData& answer) {
  if (answer.Tag != data_str) return ValueToString(answer);
  if (answer.SharedStr) return *answer.SharedStr;
  return std::move(answer.StrValue);
}

}  // namespace

// A non-empty default is returned without consuming d, which leaves the incoming value for the
// next point. With neither links nor defaults, two reads of the chain 7, "x" give "7" and then
// "x".
std::string ReadTextPoint(TData& d, const TPointLink& link, const std::string& def) {
  TData answer;
  if (AskLinked(link, answer)) return TakeAnswerText(answer);
  if (!def.empty()) return def;
  if (d.Tag == data_null) return def;
  // A copy, not a move: consuming the last value only changes its tag, and
  // the record keeps its text.
  std::string s = ValueToString(d);
  ConsumeData(d);
  return s;
}

// Like ReadTextPoint without a default, but moves an incoming text out. When it was the last
// value, the record's StrValue is left hollow, so the caller must not read it again.
std::string TakeTextPoint(TData& d, const TPointLink& link) {
  if (link.Assigned() || d.Tag != data_str) return ReadTextPoint(d, link);
  std::string s = d.SharedStr ? *d.SharedStr : std::move(d.StrValue);
  ConsumeData(d);
  return s;
}

// The text comes back either in Shared, without copying its bytes, or in Own.
TTextRead TakeTextShared(TData& d, const TPointLink& link) {
  TTextRead read;
  if (link.Assigned()) {
    TData answer;
    if (AskLinked(link, answer)) {
      if (answer.Tag == data_str && answer.SharedStr) {
        read.Shared = std::move(answer.SharedStr);
      } else {
        read.Own = TakeAnswerText(answer);
      }
      return read;
    }
  }
  if (d.Tag == data_str && d.SharedStr) {
    read.Shared = d.SharedStr;
    ConsumeData(d);
    return read;
  }
  // Passes an empty link, so a point that has just answered Break is not asked a second time.
  read.Own = TakeTextPoint(d, TPointLink{});
  return read;
}

// The view points into def or buf, so both must stay alive and unchanged while it is used. A
// default is returned without a copy.
std::string_view ReadTextView(TData& d, const TPointLink& link, const std::string& def, std::string& buf) {
  if (link.Assigned()) {
    TData answer;
    if (AskLinked(link, answer)) {
      buf = TakeAnswerText(answer);
      return buf;
    }
  }
  if (!def.empty() || d.Tag == data_null) return def;
  buf = ValueToString(d);
  ConsumeData(d);
  return buf;
}

// A default of 0 counts as none: with d = "12" it gives 12 and consumes d, while a default of 5
// gives 5 and leaves d alone.
int32_t ReadIntPoint(TData& d, const TPointLink& link, int32_t def) {
  TData answer;
  if (AskLinked(link, answer)) return ValueToInteger(answer);
  if (def != 0) return def;
  if (d.Tag == data_null) return def;
  const int32_t n = ValueToInteger(d);
  ConsumeData(d);
  return n;
}

double ReadRealPoint(TData& d, const TPointLink& link, double def) {
  TData answer;
  if (AskLinked(link, answer)) return ValueToReal(answer);
  if (def != 0.0) return def;
  if (d.Tag == data_null) return def;
  const double x = ValueToReal(d);
  ConsumeData(d);
  return x;
}

void ReadValuePoint(TData& d, const TPointLink& link, const TData* def, TData& out) {
  if (link.Assigned()) {
    MakeNull(out);
    ReadDispatcher(link, out);
    out.Next = nullptr;
    if (out.Tag != data_break) return;
  }
  if (def != nullptr && def->Tag != data_null) {
    if (&out != def) out = *def;
    return;
  }
  if (&out == &d) {
    // Reading a value into its own source: the record keeps the first value
    // alone; consuming it afterwards would throw that value away.
    d.Next = nullptr;
    return;
  }
  out = d;
  out.Next = nullptr;
  // Null is nothing to consume. Without this cut ConsumeData would move the next value up into d.
  if (d.Tag == data_null) d.Next = nullptr;
  ConsumeData(d);
}

void TakeValue(TData& d, TData& out) { ReadValuePoint(d, TPointLink{}, nullptr, out); }

TStream* ReadStreamPoint(TData& d, const TPointLink& link, TStream* def) {
  TData answer;
  // An answer of another type gives nullptr and does not fall back to the default; only Break
  // does.
  if (AskLinked(link, answer)) return answer.Tag == data_stream ? StreamOf(answer) : nullptr;
  if (def != nullptr) return def;
  if (d.Tag == data_stream) {
    TStream* s = StreamOf(d);
    ConsumeData(d);
    return s;
  }
  return nullptr;
}

TArrayRec* ReadArrayPoint(const TPointLink& link) {
  if (!link.Assigned()) return nullptr;
  TData answer;
  ReadDispatcher(link, answer);
  return answer.Tag == data_array ? ArrayOf(answer) : nullptr;
}

// The record goes in holding the question and comes back holding the answer. An unlinked point
// gives Break, which callers such as THIWebBrowser::BeforeNavigate test for.
void AskPoint(TData& out, const TPointLink& link) {
  if (link.Assigned()) {
    ReadDispatcher(link, out);
  } else {
    out.Tag = data_break;
  }
}

int32_t AskInteger(const TPointLink& link) {
  if (!link.Assigned()) return 0;
  TData answer;
  ReadDispatcher(link, answer);
  return answer.Tag == data_break ? 0 : ValueToInteger(answer);
}

// ---------------------------------------------------------------- start-up list

namespace {
// Built at first use, so handlers can be registered during static initialisation, whatever the
// order of the source files.
std::vector<std::function<void()>>& StartupList() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

// A single handler cannot be taken out again, so one whose owner may be destroyed first has to
// check for that itself, as THIWebBrowser does through alive_.
void RegisterStartup(std::function<void()> handler) { StartupList().push_back(std::move(handler)); }

void RunStartup() {
  auto& list = StartupList();
  // The size is read anew each round, so handlers registered by a running handler still run in
  // this pass. An index stays valid when the list grows; an iterator might not.
  for (size_t i = 0; i < list.size(); ++i) {
    auto handler = list[i];  // a copy: a handler may register more and grow the list
    if (handler) handler();
  }
  list.clear();
}

void ClearStartup() { StartupList().clear(); }

// ---------------------------------------------------------------- array access

std::unique_ptr<TArrayRec> MakeArrayRecord(std::function<void(const TData&, const TData&)> set,
                                           std::function<bool(const TData&, TData&)> get,
                                           std::function<int32_t()> count, std::function<void(const TData&)> add) {
  auto rec = std::make_unique<TArrayRec>();
  // A missing Set or Add becomes a function that does nothing. Get and Count are stored as given,
  // and calling an empty std::function throws.
  rec->Set = set ? std::move(set) : [](const TData&, const TData&) {};
  rec->Get = std::move(get);
  rec->Count = std::move(count);
  rec->Add = add ? std::move(add) : [](const TData&) {};
  return rec;
}

// ---------------------------------------------------------------- window helpers

TWindowHooks WindowHooks;

namespace {
int g_dpi = 0;
}

int FontHeight(int size) {
  if (g_dpi == 0 && WindowHooks.ScreenDpi != nullptr) g_dpi = WindowHooks.ScreenDpi();
  // Before the window code has installed its hook (or when the screen gives
  // no answer) the usual 96 dpi applies, but nothing is kept, so the real
  // screen is still asked once it can be.
  const int dpi = g_dpi > 0 ? g_dpi : 96;
  // Only 0 makes the next call ask the hook again, so a negative answer must not stay here.
  if (g_dpi < 0) g_dpi = 0;
  // Points to pixels, rounded to nearest and negated: size 8 at 96 dpi gives (768 + 36) / -72 =
  // -11.
  return (size * dpi + 36) / -72;
}

void ResetFontDpiForTests() { g_dpi = 0; }

// THIODialog casts the result straight to QWidget*, so the hook must return a pointer that was
// converted from exactly that type.
void* OwnerWindow() { return WindowHooks.OwnerWindow != nullptr ? WindowHooks.OwnerWindow() : nullptr; }

std::string LoadTextResource(const std::string& name) {
  return WindowHooks.LoadTextResource != nullptr ? WindowHooks.LoadTextResource(name) : std::string();
}

// An empty method gives 0, which the caller cannot tell from a method that answered 0.
intptr_t CallOptional(const TOptionalMethod& method, intptr_t a, intptr_t b) { return method ? method(a, b) : 0; }
