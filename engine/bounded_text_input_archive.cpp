#include "engine/bounded_text_input_archive.h"

// The archive's templates are compiled by Boost for its own archives only; these instantiate
// them for this one.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

namespace boost::archive {
template class detail::archive_serializer_map<BoundedTextInputArchive>;
template class basic_text_iarchive<BoundedTextInputArchive>;
template class text_iarchive_impl<BoundedTextInputArchive>;
}  // namespace boost::archive

namespace {

[[noreturn]] void Refuse() {
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
}

}  // namespace

namespace {

std::size_t EndOf(std::istream& stream, std::size_t size) {
    const std::streamoff at = stream.tellg();
    return (at > 0 ? static_cast<std::size_t>(at) : 0) + size;
}

}  // namespace

BoundedTextInputArchive::BoundedTextInputArchive(std::istream& stream, std::size_t size)
    : text_iarchive_impl<BoundedTextInputArchive>(stream, 0), end_(EndOf(stream, size)) {
    init();
}

std::size_t BoundedTextInputArchive::Remaining() {
    const std::streamoff at = is.tellg();
    if (at < 0 || static_cast<std::size_t>(at) > end_) return 0;
    return end_ - static_cast<std::size_t>(at);
}

void BoundedTextInputArchive::load(std::string& text) {
    std::size_t size = 0;
    basic_text_iprimitive<std::istream>::load(size);
    is.get();  // the space between the length and the characters
    if (size > Remaining()) Refuse();
    text.resize(size);
    if (size > 0 && !is.read(text.data(), static_cast<std::streamsize>(size))) Refuse();
}

void BoundedTextInputArchive::load(boost::serialization::collection_size_type& count) {
    std::size_t value = 0;
    basic_text_iprimitive<std::istream>::load(value);
    // Every element takes at least one character of the text.
    if (value > Remaining()) Refuse();
    count = boost::serialization::collection_size_type(value);
}
