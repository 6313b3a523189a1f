#pragma once
// A path as the path part of a URI: UTF-8, every byte but the unreserved ones and '/' escaped as
// "%XX", so that no character of the path is read as part of the URI's own syntax.

#include <string>

std::string PercentEncodePath(const std::string& utf8Path);
