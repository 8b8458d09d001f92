#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/usb_tree.h"

// The operating-system calls of the USB walk: host controllers found through the Setup API,
// device paths opened as files, and I/O control requests to them. Handles are small
// non-negative numbers; kUsbNoHandle is none.
class UsbDeviceIo {
  public:
    virtual ~UsbDeviceIo() = default;
    // The open host controller with this device-interface index, or kUsbNoHandle.
    virtual int openHostController(int index) = 0;
    // A hub by its device path (write access and sharing), or kUsbNoHandle.
    virtual int openHub(const std::string& path) = 0;
    // One request; `returned` is what the driver says it wrote into `out`.
    virtual bool control(int handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                         uint32_t outSize, uint32_t& returned) = 0;
    virtual void close(int handle) = 0;
};

// The system's host controllers and hubs.
std::unique_ptr<UsbDeviceIo> openSystemUsbDeviceIo();

// The USB tree answered by the hub and host controller requests sent through `io`. Every
// answer is read only as far as the driver says it wrote and the buffer given reaches; a short
// or overlong answer counts as a failed request.
std::unique_ptr<UsbTree> makeIoControlUsbTree(std::unique_ptr<UsbDeviceIo> io);
