// Socket error codes turned into their constants' names for the log.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/net/SocketErrorNames.h"

namespace {

// The named codes as ranges, paired in order with the names: a table that
// is built differently from the one under test, so a shifted or missing
// entry there shows here.
std::map<std::int32_t, std::string> NamedCodes() {
    // Six single codes, 37 from 10035 to 10071, three more singles, 12 from 10101 to 10112 and
    // four from 11001 make 62. The order must stay that of the names below, because only the
    // position pairs them: the seventh code, 10035, gets the seventh name, WSAEWOULDBLOCK.
    std::vector<std::int32_t> codes = {10004, 10009, 10013, 10014, 10022, 10024};
    for (std::int32_t code = 10035; code <= 10071; ++code) codes.push_back(code);
    for (std::int32_t code : {10091, 10092, 10093}) codes.push_back(code);
    for (std::int32_t code = 10101; code <= 10112; ++code) codes.push_back(code);
    for (std::int32_t code = 11001; code <= 11004; ++code) codes.push_back(code);
    const std::vector<std::string> names = {
        "WSAEINTR", "WSAEBADF", "WSAEACCES", "WSAEFAULT", "WSAEINVAL", "WSAEMFILE",
        "WSAEWOULDBLOCK", "WSAEINPROGRESS", "WSAEALREADY", "WSAENOTSOCK", "WSAEDESTADDRREQ",
        "WSAEMSGSIZE", "WSAEPROTOTYPE", "WSAENOPROTOOPT", "WSAEPROTONOSUPPORT",
        "WSAESOCKTNOSUPPORT", "WSAEOPNOTSUPP", "WSAEPFNOSUPPORT", "WSAEAFNOSUPPORT",
        "WSAEADDRINUSE", "WSAEADDRNOTAVAIL", "WSAENETDOWN", "WSAENETUNREACH", "WSAENETRESET",
        "WSAECONNABORTED", "WSAECONNRESET", "WSAENOBUFS", "WSAEISCONN", "WSAENOTCONN",
        "WSAESHUTDOWN", "WSAETOOMANYREFS", "WSAETIMEDOUT", "WSAECONNREFUSED", "WSAELOOP",
        "WSAENAMETOOLONG", "WSAEHOSTDOWN", "WSAEHOSTUNREACH", "WSAENOTEMPTY", "WSAEPROCLIM",
        "WSAEUSERS", "WSAEDQUOT", "WSAESTALE", "WSAEREMOTE", "WSASYSNOTREADY",
        "WSAVERNOTSUPPORTED", "WSANOTINITIALISED", "WSAEDISCON", "WSAENOMORE", "WSAECANCELLED",
        "WSAEINVALIDPROCTABLE", "WSAEINVALIDPROVIDER", "WSAEPROVIDERFAILEDINIT",
        "WSASYSCALLFAILURE", "WSASERVICE_NOT_FOUND", "WSATYPE_NOT_FOUND", "WSA_E_NO_MORE",
        "WSA_E_CANCELLED", "WSAEREFUSED", "WSAHOST_NOT_FOUND", "WSATRY_AGAIN",
        "WSANO_RECOVERY", "WSANO_DATA"};
    // The loop below stops at the shorter list, so unequal lengths would go unnoticed there; the
    // two counts catch them.
    EXPECT_EQ(codes.size(), 62u);
    EXPECT_EQ(names.size(), 62u);
    std::map<std::int32_t, std::string> table;
    for (std::size_t i = 0; i < codes.size() && i < names.size(); ++i) table[codes[i]] = names[i];
    return table;
}

TEST(GetWinsockErrorName, NamesEveryListedCodeAndWritesEveryOtherCodeOfTheRangeAsDecimal) {
    const std::map<std::int32_t, std::string> named = NamedCodes();
    // The map keeps one entry per code, so a size of 62 also shows that no code was listed twice.
    ASSERT_EQ(named.size(), 62u);
    // The sweep starts before the first named code and ends after the last, 11004, so it also
    // covers the gaps between, such as 10025 to 10034, where the number itself must come back.
    for (std::int32_t code = 9990; code <= 11010; ++code) {
        const auto found = named.find(code);
        const std::string expected = found != named.end() ? found->second : std::to_string(code);
        EXPECT_EQ(GetWinsockErrorName(code), expected) << code;
    }
}

TEST(GetWinsockErrorName, CodesWithoutANameAreSignedDecimalText) {
    EXPECT_EQ(GetWinsockErrorName(10010), "10010");
    EXPECT_EQ(GetWinsockErrorName(-1), "-1");
    EXPECT_EQ(GetWinsockErrorName(0), "0");
    // The magnitude of this value does not fit in 32 bits signed, so a conversion that negates
    // first would go wrong here.
    EXPECT_EQ(GetWinsockErrorName(INT32_MIN), "-2147483648");
}

}  // namespace
