// The relay-server interface without servers: made, asked and deleted as
// start-up, the timers and the shutdown do.
#include <gtest/gtest.h>

#include "server/connection/ServerInterface.h"

TEST(ServerInterface, WithoutServersEveryRequestReportsNoSuccess) {
    EXPECT_FALSE(HasServerInterface());
    EXPECT_FALSE(ServerInterface::Connect()) << "no interface yet";
    EXPECT_EQ(CreateServerInterface(), 0);
    EXPECT_TRUE(HasServerInterface());
    EXPECT_EQ(ServerInterface::ServerCount(), 0);
    String page = "unchanged";
    EXPECT_FALSE(ServerInterface::Connect());
    EXPECT_FALSE(ServerInterface::KeepAlive());
    EXPECT_FALSE(ServerInterface::GetText(17, &page));
    EXPECT_FALSE(ServerInterface::IsConnected());
    EXPECT_EQ(page, "unchanged");
    DeleteServerInterface();
    EXPECT_FALSE(HasServerInterface());
    DeleteServerInterface();
    EXPECT_EQ(ServerInterface::ServerCount(), 0);
}
