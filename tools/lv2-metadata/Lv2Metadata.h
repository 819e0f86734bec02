#pragma once

#include <string>

namespace velorn
{

/** What the rewrite did, or why it could not. */
struct Lv2MetadataResult
{
    std::string ttl;     ///< the rewritten description, when error is empty
    std::string error;
};

/** Rewrites the plug-in description JUCE's LV2 wrapper generates (dsp.ttl)
    so that hosts show Velorn's settings as they are:
    - every on/off setting has the range atom:Bool, which hosts show as a switch;
    - "moduleOrder" is an integer enumeration whose points carry their real
      values (0 to 23) and the order they give, e.g. "Gate > EQ > Comp" (the
      generated points hold normalised values);
    - every other choice's points carry their real values too;
    - the meters leave the lists of writable and readable properties: the
      wrapper never sends their values, and a host offers writable ones as
      automatable settings;
    - the key input's two ports are side-chain inputs that hosts must
      connect, no longer optional ones (the wrapper reads every input).
    The plug-in's messages still carry every value as a float, which the
    wrapper accepts in any numeric atom type. Fails, naming the cause, when
    the description does not have the shape the rewrite expects. */
Lv2MetadataResult rewriteLv2Description (const std::string& dspTtl);

/** The label of a "moduleOrder" value: its three modules in processing order. */
std::string moduleOrderLabel (int moduleOrder);

} // namespace velorn
