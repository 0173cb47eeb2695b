#pragma once
// The regeneration entry's work: the operation's regeneration is handed to the
// host as a toolpath object, and the host decides on which thread it runs.

#include <memory>

class MultiThreadedToolpath;
namespace mastercam {
class Operation;
class SystemContext;
}  // namespace mastercam

// Makes the operation's toolpath object from a snapshot of it, over a new host
// context, and submits it as submitRegeneration does; the job geometry is
// prepared first when the operation declares itself multi-threadable (an
// operation of an earlier version does not). Answers whether the host took it.
bool handOverRegeneration(const mastercam::Operation& operation);

// Takes the intermediate folder's lock for the object, prepares the job
// geometry on this thread when asked, and hands the object to the host. False,
// nothing submitted, when the preparation says the run cannot go on. When the
// host refuses the object, every error its run reported so far is shown, one
// per line, and the answer is false.
bool submitRegeneration(const std::shared_ptr<MultiThreadedToolpath>& toolpath,
                        const std::shared_ptr<mastercam::SystemContext>& context, bool prepareGeometry);
