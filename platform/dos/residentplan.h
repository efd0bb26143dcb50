// The offsets of swapPlan's fields (struct SwapPlan in swap.cpp) and the
// other constants the resident part's files share.
    .set method, 0              // 0 none (shrink only), 1 XMS, 2 EMS, 3 file
    .set keepParagraphs, 2
    .set fullParagraphs, 4
    .set swapFrom, 6
    .set swapBytes, 8
    .set outcome, 10            // 0 ran, 1 no swap space (nothing done), 2 EXEC failed, 3 swap space kept
    .set xmsEntry, 12
    .set swapHandle, 16
    .set previousCritical, 20   // offset, segment: the handler a command gets
    .set execBlock, 24
    .set xmsMove, 38            // length (4), source handle, offset (4), target handle, offset (4)
    .set interpreter, 54
    .set swapFile, 134
    .set planSize, 214

