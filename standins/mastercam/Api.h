#pragma once
// What the host library exports: its SDK calls, its classes and what it may
// throw. Everything else in it stays hidden.

#define MCHOST_API __attribute__((visibility("default")))
