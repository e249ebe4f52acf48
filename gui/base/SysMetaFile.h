// OS/2 metafiles carried by GDIMetaFiles: conversion both ways, bounds and page units, playback
// into a rectangle, handles, and the raw bytes in streams.
#pragma once

#include "gui/base/GDIMetaFile.h"
#include "tools/containers/Pair.h"

class LuStream;
class OutputDevice;

// Reading errors of an OS/2 metafile (the first one wins).
inline constexpr USHORT MET_ERROR_NONE = 0;
inline constexpr USHORT MET_ERROR_READ = 1;
inline constexpr USHORT MET_ERROR_STRUCTURE = 2;
inline constexpr USHORT MET_ERROR_MEMORY = 3;
inline constexpr USHORT MET_ERROR_SEGMENT = 4;

BOOL DeleteSysMetaFile(const GDIMetaFile* metaFile, ULONG handle);
ULONG CopySysMetaFile(const GDIMetaFile* metaFile, ULONG handle);
BOOL QuerySysMetaFileBounds(const GDIMetaFile& metaFile);
BOOL PlaySysMetaFile(const GDIMetaFile& metaFile, OutputDevice* device, const Point& position,
                     const Size& size);
ULONG ConvertGDIToSysMetaFile(const GDIMetaFile& metaFile);

// Adds the drawing of the OS/2 metafile to `target` as actions; TRUE when all of it was read.
BOOL ConvertSysMetaFileToGDI(ULONG handle, GDIMetaFile& target);
// The same over the bytes of a metafile; the first error, or 0.
USHORT ConvertSysMetaFileBytesToGDI(const BYTE* data, ULONG size, GDIMetaFile& target);

BOOL ReadSysMetaFile(GDIMetaFile& metaFile, LuStream& stream, ULONG length);
BOOL WriteSysMetaFile(const GDIMetaFile& metaFile, LuStream& stream);
