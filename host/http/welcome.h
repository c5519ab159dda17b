// SPDX-License-Identifier: Apache-2.0
// What a browser shows that opens the server's address.
#ifndef HOST_HTTP_WELCOME_H
#define HOST_HTTP_WELCOME_H

namespace host
{

inline constexpr char welcomePage[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>display-host</title>
<style>
body { font: 16px/1.5 sans-serif; max-width: 40em; margin: 2em auto; padding: 0 1em; }
code { background: #eee; padding: 0 .2em; overflow-wrap: anywhere; }
</style>
</head>
<body>
<h1>This is a monitor's object manager</h1>
<p>It is for management programs, not for browsers: <code>display-host</code> answers CIM-XML requests
(<code>POST /cimom</code>) and WS-Management requests (<code>POST /wsman</code>) of users who have an account; the
namespace is <code>root/cimv2</code>.</p>
<h2>Where to go on</h2>
<ul>
<li>Read the monitor from a shell:
<code>wbemcli ei -nl 'http://USER:PASSWORD@ADDRESS:PORT/root/cimv2:ZT_Marovelton_Monitor'</code></li>
<li>What can be read and changed: the class reference, <code>reference.html</code> in the documentation.</li>
<li>Accounts, certificates and limits: <code>man display-host</code> on the machine that serves this page.</li>
</ul>
</body>
</html>
)";

} // namespace host

#endif
