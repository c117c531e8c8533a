import { createConnection, createServer, Socket } from "node:net";
import { describe, expect, it } from "vitest";
import { addressKey } from "../src/limits/addressKey";
import { clientAddress } from "../src/limits/clientAddress";

describe("the name an address is counted under", () => {
  it.each([
    { label: "an IPv4 address", address: "203.0.113.7", key: "203.0.113.7" },
    { label: "an IPv6 address written in full", address: "2001:0db8:0001:0002:0003:0004:0005:0006", key: "2001:db8:1:2::/64" },
    { label: "a compressed IPv6 address", address: "2001:db8:1:2::6", key: "2001:db8:1:2::/64" },
    { label: "an IPv6 address in upper case", address: "2001:DB8:1:2:AB::CD", key: "2001:db8:1:2::/64" },
    { label: "an IPv6 address compressed inside its /64", address: "2001:db8::1", key: "2001:db8::/64" },
    { label: "a /64 with zero groups between others", address: "2001:0:0:1:ffff::1", key: "2001:0:0:1::/64" },
    { label: "an address compressed at its start", address: "::2:3:4:5:6:7:8", key: "0:2:3:4::/64" },
    { label: "an address compressed at its end", address: "2001:db8:1:2::", key: "2001:db8:1:2::/64" },
    { label: "a link-local address with its zone", address: "fe80::1%eth0", key: "fe80::%eth0/64" },
    { label: "a link-local address with a numbered zone", address: "fe80::a:b%2", key: "fe80::%2/64" },
    { label: "a link-local address in upper case", address: "FE80::A%eth0", key: "fe80::%eth0/64" },
    { label: "an IPv4-mapped address", address: "::ffff:198.51.100.20", key: "198.51.100.20" },
    { label: "an IPv4-mapped address in upper case", address: "::FFFF:198.51.100.20", key: "198.51.100.20" },
    { label: "an IPv4-mapped address in hexadecimal", address: "::ffff:c633:6414", key: "198.51.100.20" },
    { label: "an IPv4-mapped address written in full", address: "0:0:0:0:0:ffff:198.51.100.20", key: "198.51.100.20" },
    { label: "the IPv6 loopback", address: "::1", key: "::/64" },
    { label: "the unspecified address", address: "::", key: "::/64" },
    { label: "an IPv4 address under the NAT64 prefix", address: "64:ff9b::203.0.113.7", key: "64:ff9b::/64" },
  ])("counts $label as $key", ({ address, key }) => {
    expect(addressKey(address)).toBe(key);
  });

  it.each([
    { label: "two compressions", address: "2001:db8::1::2" },
    { label: "nine groups", address: "1:2:3:4:5:6:7:8:9" },
    { label: "a compression standing for no group", address: "1:2:3:4::5:6:7:8" },
    { label: "a group of five digits", address: "12345::" },
    { label: "an octet past 255", address: "::ffff:198.51.100.256" },
    { label: "an octet with a leading zero", address: "::ffff:198.51.100.020" },
    { label: "an empty zone", address: "fe80::1%" },
    { label: "a name", address: "an unknown address" },
  ])("names text with $label as itself", ({ address }) => {
    expect(addressKey(address)).toBe(address);
  });
});

describe("a client's address", () => {
  it("is counted as IPv4 over an IPv4 connection to a dual-stack socket, and by its /64 over IPv6", async () => {
    const accepted: Socket[] = [];
    const server = createServer((socket) => void accepted.push(socket));
    await new Promise<void>((resolve) => server.listen(0, "::", resolve));
    const { port } = server.address() as { port: number };
    const connect = (host: string) =>
      new Promise<Socket>((resolve, reject) => {
        const socket = createConnection({ host, port }, () => resolve(socket));
        socket.once("error", reject);
      });
    const clients = [await connect("127.0.0.1"), await connect("::1")];
    await expect.poll(() => accepted.length).toBe(2);

    expect(accepted.map(clientAddress)).toEqual(["127.0.0.1", "::/64"]);

    for (const socket of [...clients, ...accepted]) socket.destroy();
    await new Promise((resolve) => server.close(resolve));
  });

  it("is one shared name for a socket that no longer tells it", () => {
    expect(clientAddress(new Socket())).toBe("an unknown address");
  });
});
