// The name an address's budgets and caps are counted under. One IPv6 /64 is what a single
// subscriber or host is handed, and it holds more addresses than any map could: so IPv6
// addresses are counted by their /64 ("2001:db8:1:2::/64"), as one client. The loopback "::1"
// falls under "::/64" with the rest of that reserved block. An IPv4 client reaching a dual-stack
// socket shows as "::ffff:1.2.3.4", and is counted as "1.2.3.4", the name it has elsewhere.
// Link-local addresses keep their zone ("fe80::%eth0/64"), as the same /64 on two links holds
// other hosts. Text that is no IPv6 address is its own name.
export function addressKey(address: string): string {
  if (!address.includes(":")) return address;
  const zoneAt = address.indexOf("%");
  const zone = zoneAt < 0 ? "" : address.slice(zoneAt);
  const groups = ipv6Groups(address.slice(0, address.length - zone.length).toLowerCase());
  if (groups === undefined || zone === "%") return address;
  if (groups.slice(0, 5).every((group) => group === 0) && groups[5] === 0xffff) return dottedIpv4(groups[6] ?? 0, groups[7] ?? 0);
  const network = groups.slice(0, 4);
  while (network.at(-1) === 0) network.pop();
  return `${network.map((group) => group.toString(16)).join(":")}::${zone}/64`;
}

const hexGroup = /^[0-9a-f]{1,4}$/;
const decimalOctet = /^(0|[1-9]\d{0,2})$/;

// The eight 16-bit groups of a lower-case IPv6 address, written in full, with "::" for one or
// more zero groups, or with its last 32 bits as an IPv4 address.
function ipv6Groups(text: string): number[] | undefined {
  const halves = text.split("::");
  if (halves.length > 2) return undefined;
  const parts = halves.map((half) => (half === "" ? [] : half.split(":")));
  const last = parts.at(-1) ?? [];
  const tail = last.at(-1) ?? "";
  if (tail.includes(".")) {
    const octets = tail.split(".");
    if (octets.length !== 4 || !octets.every((octet) => decimalOctet.test(octet) && Number(octet) <= 255)) return undefined;
    const [a = 0, b = 0, c = 0, d = 0] = octets.map(Number);
    last.splice(-1, 1, ((a << 8) | b).toString(16), ((c << 8) | d).toString(16));
  }
  if (!parts.every((part) => part.every((group) => hexGroup.test(group)))) return undefined;
  const groups = parts.map((part) => part.map((group) => parseInt(group, 16)));
  const [head = [], rest = []] = groups;
  if (groups.length === 1) return head.length === 8 ? head : undefined;
  const zeros = 8 - head.length - rest.length;
  return zeros < 1 ? undefined : [...head, ...Array<number>(zeros).fill(0), ...rest];
}

function dottedIpv4(high: number, low: number): string {
  return [high >> 8, high & 0xff, low >> 8, low & 0xff].join(".");
}
