#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# The tool that prints what can be reached from the monitor.
set -euo pipefail
# shellcheck source=desk.sh
. "$(dirname "$0")/desk.sh"
# shellcheck source=client.sh
. "$here/client.sh"
desk_start

tool=$source_dir/tools/object-graph
graph() { # graph ARGUMENTS: exit code and output, in $answer
    local result=0
    answer=$(timeout "$patience" "$tool" "$@" 2>&1) || result=$?
    answer="$result: $answer"
}
server() { printf 'http://%s:%s@127.0.0.1:%s' "$1" "$(<"$directory/password.$1")" "$port"; }

# The tree as it is printed: objects by name in angle brackets, filled in here. A value is printed as it is, but for
# the backslash before a quotation mark and before a backslash.
fill_in() {
    local text=$1 object name=$system
    local system=@SYSTEM@
    name=${name//\\/\\\\}
    name=${name//\"/\\\"}
    while [[ $text =~ \<([A-Za-z0-9/]+)\> ]]; do
        object=${BASH_REMATCH[1]}
        text=${text//"<$object>"/"$(path "$object")"}
    done
    printf '%s' "${text//@SYSTEM@/"$name"}"
}

components='|-- ZT_Marovelton_TestPattern (Monitor -> TestPatternGenerator)
|   `-- <TestPatternGenerator>
|-- ZT_Marovelton_PIPFunctionality (Monitor -> PictureInPicture)
|   `-- <PictureInPicture>
|-- ZT_Marovelton_OnScreenDisplay (Monitor -> OSDMenuAndMessages)
|   `-- <OSDMenuAndMessages>
|-- ZT_Marovelton_Management (Monitor -> DisplayManagement)
|   `-- <DisplayManagement>
|-- ZT_Marovelton_InputSource (Monitor -> VideoInput)
|   |-- <VideoInput/1>
|   |-- <VideoInput/2>
|   `-- <VideoInput/3>
|-- ZT_Marovelton_ImageAdjustmentModel (Monitor -> ImageAdjustment)
|   `-- <ImageAdjustment>
|-- ZT_Marovelton_ColorModel (Monitor -> ColorSpace)
|   |-- <ColorSpace/1>
|   |-- <ColorSpace/2>
|   |-- <ColorSpace/3>
|   |-- <ColorSpace/4>
|   |-- <ColorSpace/5>
|   |-- <ColorSpace/6>
|   `-- <ColorSpace/7>
|-- ZT_Marovelton_Button (Antecedent -> Dependent)
|   |-- <FunctionButton/1>
|   |-- <FunctionButton/2>
|   |-- <FunctionButton/3>
|   |-- <FunctionButton/4>
|   `-- <BezelButton>'
settings='|-- ZT_Marovelton_ElementSettingData (ManagedElement -> SettingData)
|   |-- <IPAssignmentSettingData> [IsCurrent=1, IsNext=2]
|   |   `-- ZT_Marovelton_OrderedComponent (GroupComponent -> PartComponent)
|   |       |-- <DHCPSettingData> [AssignedSequence=0] (below)
|   |       `-- <ExtendedStaticIPAssignmentSettingData> [AssignedSequence=0] (below)
|   |-- <DHCPSettingData> [IsCurrent=2, IsNext=2]
|   `-- <ExtendedStaticIPAssignmentSettingData> [IsCurrent=2, IsNext=2]'
endpoint='`-- ZT_Marovelton_SAPSAPDependency (Antecedent -> Dependent)
    `-- <IPProtocolEndpoint/eth0>
        `-- ZT_Marovelton_ProvidesEndpoint (Dependent -> Antecedent)
            |-- <RemoteManagementService>
            `-- <WSManagementService>'
count='29 objects, 30 associations.'
# Of the interfaces eth0 alone is tied to anything; where there is none, the settings come last.
if ! grep -q '^ *eth0:' /proc/net/dev; then
    settings=$(sed '1s/^|/`/;s/^|/ /' <<<"$settings")
    endpoint=
    count='26 objects, 27 associations.'
fi
connection=$settings${endpoint:+$'\n'$endpoint}
tree="<Monitor>
$components
\`-- ZT_Marovelton_SystemDevice (PartComponent -> GroupComponent)
    \`-- <ComputerSystem>
        \`-- ZT_Marovelton_HostedAccessPoint (Antecedent -> Dependent)
            \`-- <IPNetworkConnection>
                ${connection//$'\n'/$'\n'                }
$count"

graph "$(server viewer)"
expect 'the tree of the monitor' "0: $(fill_in "$tree")" "$answer"
graph "$(server viewer)/cimom"
expect 'a path after the port does not matter' "0: $(fill_in "$tree")" "$answer"

# Characters that stand for something in a request or on the command line of the client.
# shellcheck disable=SC1003 # a backslash it is
system='R&D <1>,A="\2",b\'
monitor set display_name "$system"
graph "$(server viewer)"
expect "the tree of a monitor with the name $system" "0: $(fill_in "$tree")" "$answer"
monitor set display_name 'Studio'
system=Studio

graph "$(server viewer)" ZT_Marovelton_DHCPSettingData
expect 'from somewhere else as much is reached' "$count" "${answer##*$'\n'}"
expect 'starting there' "0: $(path DHCPSettingData)" "${answer%%$'\n'*}"
expect 'an object that was met before is marked' 2 "$(grep -c ' (above)$\| (below)$' <<<"$answer")"

monitor fault busy on
graph "$(server viewer)" ZT_Marovelton_BezelButton
expect 'what cannot be read is told' "1: $(path BezelButton)
!-- its associations cannot be read: Cim: (1) CIM_ERR_FAILED: CBEnumInstanceNames( _broker, ctx, op, rc)
1 objects, 0 associations." "$answer"
graph "$(server viewer)"
expect 'a monitor that cannot be read' '1: object-graph: Cim: (1) CIM_ERR_FAILED: Device is Busy. Please try after some time..' "$answer"
monitor fault clear
graph "http://viewer:wrong@127.0.0.1:$port"
expect 'a wrong password' '1: object-graph: Http Exception: Invalid username/password.' "$answer"
graph "$(server viewer)" ZT_Marovelton_Nothing
expect 'a class that does not exist' '1: object-graph: Cim: (5) CIM_ERR_INVALID_CLASS: The class ZT_Marovelton_Nothing does not exist.' "$answer"
graph "$(server viewer)" ZT_Marovelton_ColorModel
expect 'an association' '2: object-graph: ZT_Marovelton_ColorModel is an association; name a class of objects; see object-graph --help' "$answer"
graph
expect 'no argument' '2: object-graph: the first argument is http://USER:PASSWORD@HOST:PORT; see object-graph --help' "$answer"
graph --all
expect 'an unknown option' '2: object-graph: no such option: --all; see object-graph --help' "$answer"
graph --help
expect 'its help tells how it is called' '  tools/object-graph http://USER:PASSWORD@HOST:PORT [CLASS]' "$(sed -n 3p <<<"$answer")"
report
