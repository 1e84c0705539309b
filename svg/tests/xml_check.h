// A strict XML 1.0 well-formedness check that also hands back the elements it read, so tests
// can look at the picture without an XML library (they run under Wine too).
#ifndef VELDRAN_SVG_TESTS_XML_CHECK_H_
#define VELDRAN_SVG_TESTS_XML_CHECK_H_

#include <map>
#include <string>
#include <vector>

namespace xml_check {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;  // values with references resolved
  std::string text;                               // character data directly inside, UTF-8
  int parent = -1;                                // index into the element list, -1 for the root
};

// Returns "" when `doc` is well-formed and fills `elements` in document order; otherwise
// returns a description of the first fault and where it is. Documents with a DOCTYPE are
// refused, as nothing here needs one.
std::string Parse(const std::string& doc, std::vector<Element>* elements);

}  // namespace xml_check

#endif  // VELDRAN_SVG_TESTS_XML_CHECK_H_
