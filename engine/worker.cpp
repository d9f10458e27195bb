/*
 * Aims a worker's two cursors at the run's roots and lends out its buffer.
 */
#include "worker.h"

#include "run.h"

namespace tessik {

Worker::Worker(const Run& run, int number) : m_nNumber(number) {
    m_source.SetRoot(run.SourcePath(), run.SourceRoot());
    m_dest.SetRoot(run.DestPath(), run.DestRoot());
}

unsigned char* Worker::Buffer(std::size_t size) {
    // Growing discards the contents and invalidates pointers handed out earlier.
    if (m_nBufferSize < size) {
        m_pBuffer.reset(new unsigned char[size]);
        m_nBufferSize = size;
    }
    return m_pBuffer.get();
}

}  // namespace tessik
