#pragma once
// The engine is reached through core/imaging only. Its headers compile in the
// engine itself, in core/imaging and in the engine's tests and benchmarks:
// the targets that link the engine directly, to which the build gives
// KELBRIN_ENGINE_ACCESS. A window or command-line file that includes one
// stops here.
#ifndef KELBRIN_ENGINE_ACCESS
#error "engine headers are reached through core/imaging only"
#endif
