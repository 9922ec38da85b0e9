#pragma once

namespace fw {

class Container;
class Navigator;

/// Makes registrations done by a route's bindings (or its page builder) belong to that route, and
/// releases them when the route leaves the stack. Registrations made at any other time live for
/// the process, whatever route is current then.
void bindContainerToNavigator(Container &container, Navigator &navigator);

} // namespace fw
