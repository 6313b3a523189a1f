#pragma once
// Boost's text input archive with every string length and collection count bounded by the input
// that remains: a damaged or hostile text can neither allocate more than its own size nor make the
// reader wait on a length it does not hold. Reads what the plain text archive writes.

#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>

#include <cstddef>
#include <istream>
#include <string>

class BoundedTextInputArchive : public boost::archive::text_iarchive_impl<BoundedTextInputArchive> {
public:
    // size: the bytes the stream holds from its current position on. Throws
    // boost::archive::archive_exception for a text that is not an archive.
    BoundedTextInputArchive(std::istream& stream, std::size_t size);
    ~BoundedTextInputArchive() override = default;

protected:
    friend class boost::archive::detail::interface_iarchive<BoundedTextInputArchive>;
    friend class boost::archive::load_access;

    using boost::archive::text_iarchive_impl<BoundedTextInputArchive>::load;
    void load(std::string& text);
    void load(boost::serialization::collection_size_type& count);

private:
    std::size_t Remaining();

    const std::size_t end_;
};
