#pragma once
// Keys and certificates for storage servers that speak TLS, made with the
// openssl tool in a scratch folder: a certificate authority the server
// trusts (the "certs" folder, hashed for lookup), the server's and a
// client's identity signed by it, and a self-signed client identity nobody
// trusts ("rogue").
#include <gtest/gtest.h>

#include <string>

#include "import/support/StoreServerFixture.h"

namespace importtest {

inline void MakeTlsMaterial(const ScratchFolder& folder) {
    const std::string at = "cd " + folder.Native("").string() + " && ";
    const auto run = [&](const std::string& command) { ASSERT_EQ(RunCommand("sh -c '" + at + command + "'"), 0); };
    run("openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA");
    for (const std::string name : {"server", "client"}) {
        run("openssl req -newkey rsa:2048 -nodes -keyout " + name + ".key -out " + name + ".csr -subj /CN=" + name);
        run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " + name +
            ".pem -days 2");
    }
    run("openssl req -x509 -newkey rsa:2048 -nodes -keyout rogue.key -out rogue.pem -days 2 -subj /CN=Rogue");
    run("mkdir certs && cp ca.pem certs/ && openssl rehash certs");
}

// A loopback record on a free port that serves TLS with the server's
// identity from `folder` (the key file named by `key`).
inline SCPSetting TlsSetting(const std::string& name, const String& folder, const std::string& key = "server.key") {
    SCPSetting setting = LoopbackSetting(name, FreePort());
    setting.UseTLS = true;
    setting.PrivateKey = folder + "/" + key;
    setting.Certificate = folder + "/server.pem";
    return setting;
}

}  // namespace importtest
