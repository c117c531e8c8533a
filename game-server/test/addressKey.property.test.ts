import fc from "fast-check";
import { isIP, isIPv4 } from "node:net";
import { describe, expect, it } from "vitest";
import { addressKey } from "../src/limits/addressKey";

type Address = { kind: "ipv4"; octets: number[] } | { kind: "ipv6"; groups: number[]; zone: string };

const dotted = (high = 0, low = 0) => [high >> 8, high & 0xff, low >> 8, low & 0xff].join(".");

// Which client an address belongs to: an IPv4 address whether or not it came mapped into IPv6,
// or an IPv6 /64 on its link.
function network(address: Address): string {
  if (address.kind === "ipv4") return `ipv4 ${address.octets.join(".")}`;
  const [a, b, c, d, e, f, g, h] = address.groups;
  if ([a, b, c, d, e].every((group) => group === 0) && f === 0xffff) return `ipv4 ${dotted(g, h)}`;
  return `ipv6 ${[a, b, c, d].join(":")} ${address.zone}`;
}

// The ways an IPv6 address may be written: each group with or without its leading zeros, any
// run of zero groups compressed or none, the last 32 bits as IPv4 or not, either case, a zone.
const form = fc.record({
  padded: fc.array(fc.boolean(), { minLength: 8, maxLength: 8 }),
  compressed: fc.nat(),
  compress: fc.boolean(),
  dottedTail: fc.boolean(),
  upperCase: fc.boolean(),
});
type Form = typeof form extends fc.Arbitrary<infer T> ? T : never;

function written(address: Address, how: Form): string {
  if (address.kind === "ipv4") return address.octets.join(".");
  const { groups } = address;
  const hex = groups.map((group, index) => group.toString(16).padStart(how.padded[index] ? 4 : 1, "0"));
  const tail = how.dottedTail ? [dotted(groups[6], groups[7])] : [];
  const parts = how.dottedTail ? hex.slice(0, 6) : hex;
  const runs: [number, number][] = [];
  for (let start = 0; start < parts.length; start += 1) {
    for (let end = start + 1; end <= parts.length && groups[end - 1] === 0; end += 1) runs.push([start, end]);
  }
  const run = runs[how.compressed % Math.max(runs.length, 1)];
  const text =
    how.compress && run !== undefined
      ? `${parts.slice(0, run[0]).join(":")}::${[...parts.slice(run[1]), ...tail].join(":")}`
      : [...parts, ...tail].join(":");
  return `${how.upperCase ? text.toUpperCase() : text}${address.zone}`;
}

const group = fc.oneof(fc.constant(0), fc.constant(0xffff), fc.integer({ min: 0, max: 0xffff }));
const zone = fc.constantFrom("", "", "%eth0", "%2");
const ipv6 = fc.record({ kind: fc.constant("ipv6" as const), groups: fc.array(group, { minLength: 8, maxLength: 8 }), zone });
const ipv4 = fc.record({ kind: fc.constant("ipv4" as const), octets: fc.array(fc.integer({ min: 0, max: 255 }), { minLength: 4, maxLength: 4 }) });
const mapped = ipv4.map(({ octets: [a = 0, b = 0, c = 0, d = 0] }): Address => ({ kind: "ipv6", groups: [0, 0, 0, 0, 0, 0xffff, (a << 8) | b, (c << 8) | d], zone: "" }));

// A second address near the first: in its /64 on its link, in another /64, or anywhere at all.
function neighbour(first: Address): fc.Arbitrary<Address> {
  if (first.kind === "ipv4") return fc.oneof(fc.constant(first), ipv4, mapped, ipv6);
  const interfaceId = fc.array(group, { minLength: 4, maxLength: 4 });
  const sameNetwork = interfaceId.map((rest): Address => ({ ...first, groups: [...first.groups.slice(0, 4), ...rest] }));
  const otherZone = fc.tuple(interfaceId, zone).map(([rest, other]): Address => ({ kind: "ipv6", groups: [...first.groups.slice(0, 4), ...rest], zone: other }));
  return fc.oneof(sameNetwork, otherZone, ipv6, ipv4, mapped);
}

const pair = fc.oneof(ipv6, ipv4, mapped).chain((first) => fc.tuple(fc.constant(first), neighbour(first)));

describe("the name an address is counted under", () => {
  it("is shared by two addresses, in any of their forms, exactly when they are in one /64 on one link or are one IPv4 address", () => {
    fc.assert(
      fc.property(pair, form, form, ([first, second], firstForm, secondForm) => {
        const [firstText, secondText] = [written(first, firstForm), written(second, secondForm)];
        expect([isIP(firstText), isIP(secondText)]).not.toContain(0);
        expect(addressKey(firstText) === addressKey(secondText)).toBe(network(first) === network(second));
      }),
      { numRuns: 5000 },
    );
  });

  const nearAddress = fc.string({ unit: fc.constantFrom(..."0123456789abcdefABCDEF:.%", "ffff", "::", "255", "eth0"), maxLength: 40 });

  it("is a /64 or an IPv4 address for every IPv6 address, and the text itself for anything else", () => {
    fc.assert(
      fc.property(fc.oneof(nearAddress, fc.string()), (text) => {
        const key = addressKey(text);
        if (isIP(text) === 6) expect(isIPv4(key) || key.endsWith("/64")).toBe(true);
        // Node takes fewer characters in a zone than an interface's name may have.
        else if (!text.includes("%")) expect(key).toBe(text);
      }),
      {
        numRuns: 5000,
        examples: [["::ffff:1.2.3.4"], ["fe80::1%eth0"], ["2001:DB8::1"], ["::1"], ["1:2:3:4:5:6:7:8"], ["1::2:3:4:5:6:7:8"], ["::ffff:1.2.3.04"], ["fe80::1%"]],
      },
    );
  });
});
