#!/usr/bin/env python3
"""Writes the USB sysfs fixture trees tests/fixtures/usb-*/bus/usb/devices/.

Each device directory gets bDeviceClass, maxchild and the binary descriptors file (device
descriptor, then the configuration block), as the kernel publishes them. Run it again after
changing a tree; the trees are committed.
"""

import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")


def device_descriptor(device_class, vendor=0x1234, product=0x0001):
    return struct.pack("<BBHBBBBHHHBBBB", 18, 1, 0x0200, device_class, 0, 0, 64, vendor,
                       product, 0x0100, 1, 2, 0, 1)


def interface(number, cls, subclass, protocol):
    return bytes([9, 4, number, 0, 1, cls, subclass, protocol, 0])


def hid():
    return bytes([9, 0x21, 0x11, 0x01, 0, 1, 0x22, 52, 0])


def endpoint(address=0x81):
    return bytes([7, 5, address, 3, 8, 0, 10])


def configuration(*parts, interfaces=None, total=None):
    body = b"".join(parts)
    count = interfaces if interfaces is not None else sum(
        1 for p in parts if len(p) > 1 and p[1] == 4)
    length = total if total is not None else 9 + len(body)
    return struct.pack("<BBHBBBBB", 9, 2, length, count, 1, 0, 0xA0, 50) + body


BOOT_MOUSE = configuration(interface(0, 3, 1, 2), hid(), endpoint())
BOOT_KEYBOARD = configuration(interface(0, 3, 1, 1), hid(), endpoint())
COMBO = configuration(interface(0, 3, 1, 1), hid(), endpoint(0x81),
                      interface(1, 3, 1, 2), hid(), endpoint(0x82))
NON_BOOT_MOUSE = configuration(interface(0, 3, 0, 2), hid(), endpoint())
HUB = configuration(interface(0, 9, 0, 0), endpoint())


def root_hub(tree, bus, ports):
    device(tree, f"usb{bus}", 9, HUB, maxchild=ports)


def device(tree, name, device_class, config, maxchild=0, descriptors=None, with_maxchild=True):
    path = os.path.join(FIXTURES, tree, "bus", "usb", "devices", name)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "bDeviceClass"), "w") as out:
        out.write(f"{device_class:02x}\n")
    if with_maxchild:
        with open(os.path.join(path, "maxchild"), "w") as out:
            out.write(f"{maxchild}\n")
    data = descriptors if descriptors is not None else device_descriptor(device_class) + config
    with open(os.path.join(path, "descriptors"), "wb") as out:
        out.write(data)


def interface_directory(tree, name):
    """An interface entry, as the kernel lists them next to the devices."""
    path = os.path.join(FIXTURES, tree, "bus", "usb", "devices", name)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "bInterfaceNumber"), "w") as out:
        out.write("00\n")


def main():
    for name in os.listdir(FIXTURES) if os.path.isdir(FIXTURES) else []:
        if name.startswith("usb-"):
            shutil.rmtree(os.path.join(FIXTURES, name))

    # A boot mouse on port 1 of the second root hub; the first root hub is empty.
    root_hub("usb-boot-mouse", 1, 2)
    root_hub("usb-boot-mouse", 2, 2)
    device("usb-boot-mouse", "2-1", 0, BOOT_MOUSE)
    interface_directory("usb-boot-mouse", "2-1:1.0")

    # A boot mouse on port 3 of an external hub on port 1.
    root_hub("usb-hub-mouse", 1, 1)
    device("usb-hub-mouse", "1-1", 9, HUB, maxchild=4)
    device("usb-hub-mouse", "1-1.3", 0, BOOT_MOUSE)

    root_hub("usb-keyboard", 1, 2)
    device("usb-keyboard", "1-2", 0, BOOT_KEYBOARD)

    # Keyboard first, mouse as the second interface.
    root_hub("usb-combo", 1, 1)
    device("usb-combo", "1-1", 0, COMBO)

    root_hub("usb-non-boot-mouse", 1, 1)
    device("usb-non-boot-mouse", "1-1", 0, NON_BOOT_MOUSE)

    # A root hub without ports, then bus 2 without devices, then bus 10 with a mouse: the scan
    # goes on past the empty ones, in bus number order.
    root_hub("usb-no-ports", 1, 0)
    root_hub("usb-no-ports", 2, 4)
    root_hub("usb-no-ports", 10, 2)
    device("usb-no-ports", "10-2", 0, BOOT_MOUSE)

    # Files that end early: a combined device whose configuration claims more bytes than
    # the file holds (cut before its mouse interface), a mouse cut inside its first
    # interface, and a file with the device descriptor only.
    root_hub("usb-truncated", 1, 3)
    combo = device_descriptor(0) + COMBO
    device("usb-truncated", "1-1", 0, None, descriptors=combo[:18 + 30])
    mouse = device_descriptor(0) + BOOT_MOUSE
    device("usb-truncated", "1-2", 0, None, descriptors=mouse[:18 + 14])
    device("usb-truncated", "1-3", 0, None, descriptors=device_descriptor(0))

    # An external hub that cannot be queried (no maxchild) on port 1: the mouse on port 2 of
    # that root hub is not reached, the mouse on bus 2 is.
    root_hub("usb-broken-hub", 1, 2)
    device("usb-broken-hub", "1-1", 9, HUB, with_maxchild=False)
    device("usb-broken-hub", "1-2", 0, BOOT_MOUSE)
    root_hub("usb-broken-hub", 2, 1)
    device("usb-broken-hub", "2-1", 0, BOOT_MOUSE)


if __name__ == "__main__":
    main()
